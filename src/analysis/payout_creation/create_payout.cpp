#include "analysis/payout_creation/create_payout.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "analysis/thickness/thickness_build_up.h"
#include "base/angle_constants.h"
#include "base/higher_layers.h"
#include "base/session.h"
#include "base/text_output.h"
#include "path/fibre_path_file.h"
#include "path/payout_preparation.h"
#include "payout/creation/eye_placement.h"
#include "payout/creation/payout_output.h"
#include "payout/creation/payout_run.h"
#include "payout/mesh/sphere_payout.h"
#include "post/post_commands.h"

namespace wyndra {
namespace {

constexpr int kMsgCreating = 110;
constexpr int kMsgCreated = 79;
constexpr int kPayoutCreationView = 3;
constexpr int kMergeMachineType = 4;
constexpr double kMergeYawLimit = 10000.0;

// The output names from the fibre path file's name up to its first ".", the
// whole name when it has none.
void name_outputs(Session& session) {
  const std::string& fibre = session.program.fibre_file_name;
  BuildUpState& build_up = session.payout.build_up;
  build_up.work_file_name = fibre.substr(0, fibre.find('.'));
  session.program.payout_file_name = build_up.work_file_name + ".PAY";
  build_up.thickness_file_name = build_up.work_file_name + ".THK";
}

// The payout options of the Thickness Options dialog, as the build-up left
// them.
PayoutOptions payout_options(Session& session) {
  const BuildUpState& build_up = session.payout.build_up;
  session.payout.band_width = build_up.band_width;
  session.payout.file.payout_clearance = build_up.clearance;
  PayoutOptions options;
  options.clearance = build_up.clearance;
  options.filter_length = build_up.filter_length;
  options.filter_cosine =
      static_cast<float>(std::cos(static_cast<double>(build_up.filter_angle) / kDegreesPerRadian));
  options.no_filter = build_up.no_filter_flag == 1;
  options.no_reverse_filter = build_up.no_reverse_filter_flag == 1;
  options.constant_length = build_up.constant_length_flag == 1;
  return options;
}

}  // namespace

namespace {

// The merge values of payout point i: the axes of machine type 4.
MergeAxes merge_axes(Session& session, const PayoutRun& run, int i) {
  const PayoutState& path = session.payout;
  const auto slot = static_cast<std::size_t>(i);
  Vec3 E{};
  Vec3 A{};
  double kappa = 0;
  Vec3 T{};
  int status = 0;
  trans_all(session, E, A, kappa, T, path.path_xyz[static_cast<std::size_t>(run.eye_base + i)],
            path.path_normal[slot], Vec3{}, path.path_xyz[slot], 0.0, 0.0, 1, kMergeYawLimit,
            kMergeMachineType, status, false, false);
  return {A[0], A[1], A[2], E[0], E[1], E[2]};
}

}  // namespace

std::vector<MergeAxes> payout_merge_axes(Session& session, const PayoutRun& run) {
  std::vector<MergeAxes> axes(static_cast<std::size_t>(run.point_count));
  for (int i = 1; i <= run.point_count; ++i)
    axes[static_cast<std::size_t>(i - 1)] = merge_axes(session, run, i);
  return axes;
}

MergeRuns payout_merge_runs(Session& session, const PayoutRun& run) {
  MergeRunFinder finder(static_cast<std::size_t>(std::max(run.point_count, 0)));
  for (int i = 1; i <= run.point_count; ++i) finder.add(merge_axes(session, run, i));
  return finder.finish();
}

namespace {

// The mandrel and envelope profiles as they stand: with a symmetry end the
// payout needs them whole, while the mandrel the thickness files grow is
// the one the winding was made on.
struct Profiles {
  ProfileTable mandrel{};
  int mandrel_rows = 0;
  ProfileTable envelope{};
  int envelope_rows = 0;

  static Profiles of(const MandrelState& m) {
    return {m.MAN, m.NOPNT, m.envelope_profile, m.envelope_count};
  }
  void put(MandrelState& m) const {
    m.MAN = mandrel;
    m.NOPNT = mandrel_rows;
    m.envelope_profile = envelope;
    m.envelope_count = envelope_rows;
  }
};

}  // namespace

int payout_after_build_up(Session& session, PreparedPath& prepared, const ThicknessFiles& files,
                          int read_fibre_file) {
  PayoutRun run;
  run.options = payout_options(session);
  const auto ended = [&session](int status) {
    discard_thickness_scratch(session);
    return status;
  };
  int status = choose_path_pattern(session, prepared, run);
  if (status < 0) return ended(status);
  // Nothing is written until every eye is placed: a point whose fibre meets
  // no envelope ends the run with no file. The table of a path from hoop to
  // hoop is made of it as cut; with a symmetry end, of the whole mirrored
  // path.
  int files_status = 0;
  std::optional<Th2File> table;
  if (files.write_th2 == 1 && session.mandrel.symmetry_flag == 0)
    table = make_th2_file(session, files_status);
  const Profiles wound_on = Profiles::of(session.mandrel);
  status = fit_payout_path(session, prepared);
  if (status < 0) return ended(status);
  finish_payout_path(session, prepared, run);
  if (prepared.mode != kNoSymmetryEnd && prepared.fitted && files.write_th2 == 1)
    table = make_th2_file(session, files_status);
  status = place_payout_eyes(session, run);
  if (status < 0) return ended(status);

  if (table) save_th2_file(session, *table, files_status);
  const Profiles whole = Profiles::of(session.mandrel);
  wound_on.put(session.mandrel);
  write_thickness_files(session, files.write_thk, 0, files.update_mandrel, files_status);
  whole.put(session.mandrel);
  return write_payout_file(session, run, read_fibre_file, payout_merge_runs(session, run));
}

namespace {

// The X,R route: path preparation with the thickness build-up, the eyes,
// and the payout file. Returns 0 or the failing stage's status. A caller
// that hands over a path of its own (no fibre file read) has set the band
// width itself: the build-up then takes it without asking.
int xr_payout(Session& session, int read_fibre_file, int no_view) {
  PreparedPath prepared;
  int status = cut_payout_path(session, prepared);
  if (status < 0) return status;
  ThicknessFiles files;
  BILDUP(session, read_fibre_file, files.write_thk, files.write_th2, files.update_mandrel, no_view,
         status);
  if (status < 0) return status;
  return payout_after_build_up(session, prepared, files, read_fibre_file);
}

}  // namespace

void create_payout(Session& session, int use_current_file, int read_fibre_file, int no_view,
                   int& status) {
  session.program.display_mode = kPayoutCreationView;
  MandrelState& mandrel = session.mandrel;
  mandrel.pay_transform = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  mandrel.pay_transform_on = 0;
  main_window_redraw(session);

  if (read_fibre_file == 1) {
    ProgramState& program = session.program;
    program.reapay_count = 0;
    program.header_var_add_flag = 1;
    int read_status = 0;
    read_fib_file(session, use_current_file == 1 ? 0 : 1, read_status);
    program.header_var_add_flag = 0;
    if (read_status < 0) {
      status = read_status;
      return;
    }
  }
  name_outputs(session);

  if (mandrel.mesh_mandrel == 1) {
    console_write_msg(session, kMsgCreating);
    const int mesh_status = sphere_payout_generate(session);
    if (mesh_status < 0) {
      status = mesh_status;
      return;
    }
    console_write_msg(session, kMsgCreated);
  } else {
    const int xr_status = xr_payout(session, read_fibre_file, no_view);
    if (xr_status < 0) {
      status = xr_status;
      return;
    }
    status = 0;
  }
  if (no_view != 1) show_winding(session, 1);
}

}  // namespace wyndra
