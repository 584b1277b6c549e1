#include "designs/axisymmetric/endcap/multihoop_preload.h"

#include <algorithm>
#include <string>

#include "base/file_save.h"
#include "base/higher_layers.h"
#include "base/question_dialog.h"
#include "base/rounding.h"
#include "base/session.h"
#include "base/text_output.h"
#include "base/value_dialog.h"
#include "base/warnings.h"
#include "designs/axisymmetric/designer_state.h"
#include "designs/axisymmetric/hoop_layer.h"
#include "designs/axisymmetric/multihoop_design.h"

namespace wyndra {
namespace {

constexpr int kMsgLayers = 758;  // "Enter Number of Hoop Layers"
constexpr int kMsgStepIn = 759;  // "Step-in from cylinder ends (ST1)"
constexpr int kMsgStartLeft = 760;
constexpr int kMsgStepPerLayer = 761;
constexpr int kMsgInvalidRadius = 39;
constexpr int kMsgNoName = 111;  // "No parametric file name loaded"
constexpr int kShortestName = 5;
constexpr double kSmallestRadius = 0.001;

// A real asked with its preset shown; the preset stays when cancelled.
double asked(Session& session, int message, double preset) {
  double value = preset;
  int status = 0;
  ask_value(session, 0, message, 0, 1, value, status, 0);
  return status < 0 ? preset : value;
}

// The design file name up to its first "." (blanks trimmed), and ".mnd".
std::string mandrel_name_of(std::string design) {
  while (!design.empty() && design.back() == ' ') design.pop_back();
  design.erase(0, std::min(design.find_first_not_of(' '), design.size()));
  return design.substr(0, design.find('.')) + ".mnd";
}

}  // namespace

void preload_vessel_multihoop(Session& session, const VesselParameters& v) {
  const int layers = nint(asked(session, kMsgLayers, 2));
  const int n = layers >= 1 ? layers + 1 : 2;
  if (n > kHoopPositionLimit) {
    // The record holds no more positions than the dialog shows.
    text_window_write(session, "memory allocation failed, pre-load MHoop");
    return;
  }
  const double band = v.at(vessel_p::band_width);
  const double st1 = asked(session, kMsgStepIn, band / 2);
  double& st2 = designer_state(session).vessel.hoop_step_in;
  if (n > 2) st2 = asked(session, kMsgStepPerLayer, st2);
  const double step = n > 2 ? st2 : 0;
  int answer = 0;
  ask_yes_no(session, kMsgStartLeft, answer, 0);
  const double sign = answer == 1 ? -1 : 1;

  MultihoopData& m = session.designs.multihoop;
  m = MultihoopData{};
  const double half = v.at(vessel_p::cylinder_length) / 2;
  for (int k = 1; k <= n; ++k) {
    const auto i = static_cast<std::size_t>(k - 1);
    const double alternate = k % 2 == 1 ? 1 : -1;
    m.hoop_positions[i] = sign * alternate * (half - st1 - ((k - 1) / 2) * step);
    m.hoop_dwells[i] = 360;
  }
  m.cylinder_radius = v.at(vessel_p::cylinder_radius);
  m.clearance_radius = v.at(vessel_p::cylinder_radius) + v.at(vessel_p::cylinder_clearance);
  m.hoop_band_width = band;
  m.point_spacing = 12;
  m.hoop_friction = v.at(vessel_p::friction);
  m.mandrel_direction = nint(v.at(vessel_p::direction));
  m.position_count = n;
  m.hoop_variant = kHoopVariantNamedMandrel;
  m.position_page = 1;
  m.hoop_batch_flag = 0;
  m.hoop_mandrel_name = mandrel_name_of(session.program.design_file_name);

  bool save = false;
  auto dialog = make_multihoop_dialog(session, 2, save);
  if (session.host.dialogs().run_modal(*dialog) != multihoop_id::calculate) return;
  // The parameter file Calculate saves stands or falls with the run's files.
  SaveGroup run_files(session);
  if (save && mhoop_par_file(session, 1) < 0) return;
  // The files are named after the design: a run without a name says so.
  if (m.hoop_design_name_length < kShortestName) {
    warning_box_by_number(session, kMsgNoName);
    return;
  }
  if (!(m.cylinder_radius >= kSmallestRadius)) {
    console_write_msg(session, kMsgInvalidRadius);
    return;
  }
  HoopLayerRun run;
  run.layer_number = 0;
  run.mandrel_mode = 2;
  if (hoop_layer_generate(session, run) < 0) return;
  run_files.keep();
  show_winding(session, 1);
}

}  // namespace wyndra
