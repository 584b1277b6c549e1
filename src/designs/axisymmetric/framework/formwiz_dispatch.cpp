#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

#include "base/folder_paths.h"
#include "base/session.h"
#include "base/unavailable.h"
#include "base/warnings.h"
#include "designs/axisymmetric/formwiz_commands.h"
#include "designs/axisymmetric/formwiz_designers.h"
#include "designs/axisymmetric/framework/par_files.h"
#include "designs/axisymmetric/framework/written_payout.h"
#include "designs/axisymmetric/hoop_winding.h"
#include "designs/axisymmetric/multihoop_design.h"
#include "designs/axisymmetric/multipipe_design.h"
#include "designs/axisymmetric/pipe_design.h"
#include "payout/payout_commands.h"

namespace wyndra {
namespace {

constexpr int kMsgGoOnWithPost = 74;  // "Now NC Post-Process from main menu"

// A shaped-part designer the shell did not connect is not available.
template <typename Routine, typename... Args>
int run_shaped(Session& session, Routine routine, std::string_view command, Args&&... args) {
  if (routine == nullptr) return report_unavailable(session, command);
  int status = -1;
  routine(session, std::forward<Args>(args)..., status);
  return status;
}

bool has_designer(int type) {
  return type >= 1 && type <= 23 && type != 5 && type != 9 && type != 14 && type != 17;
}

// The result's name: the extension at the first full stop of the design name.
std::string result_name(const std::string& name, std::string_view extension) {
  const std::size_t dot = name.find('.');
  return (dot == std::string::npos ? name : name.substr(0, dot)) + std::string(extension);
}

bool file_exists(const std::string& name) {
  return is_bare_name(name) && find_file_ignoring_case(".", name).has_value();
}

// Opens the result of an interactive design: a payout file in the viewer, a
// control file in the combined-winding editor.
void show_result(Session& session, std::string& name, int& name_length, bool control) {
  // A payout result is the file the generator has just written. The name at
  // the design name's first full stop differs from it when the name holds
  // several full stops ("a.par.PAR" writes a.par.PAY), and a file of that other
  // name would be one left from an earlier design.
  std::string result = control ? result_name(name, ".CTL") : session.program.payout_file_name;
  if (!file_exists(result)) return;
  name = result;
  name_length = static_cast<int>(name.size());
  if (control) {
    // The editor loads the current control file at once.
    session.program.payout_file_name.clear();
    session.payout.editor.control_file_name = result;
    session.payout.editor.ctl_open_at_start = 1;
    open_combined_winding_editor(session, 1);
  } else {
    session.payout.editor.control_file_name.clear();
    session.program.payout_file_name = result;
    view_design_payout(session);
  }
  FormwizState& fw = session.designs.formwiz;
  if (!fw.post_process_hint_shown) {
    fw.post_process_hint_shown = true;
    warning_box_by_number(session, kMsgGoOnWithPost);
  }
}

}  // namespace

void formwiz_dispatch(Session& session, int type_code, std::string& design_file_name,
                      int& name_length, int batch, int name_capacity) {
  session.designs.spine_path_flag = 0;
  if (!has_designer(type_code)) return;
  FormwizState& fw = session.designs.formwiz;
  fw.result_written = false;

  std::string name = design_file_name.substr(
      0, static_cast<std::size_t>(std::clamp(name_length, 0, name_capacity)));
  while (!name.empty() && name.back() == ' ') name.pop_back();
  while (!name.empty() && name.front() == ' ') name.erase(0, 1);

  // The view after an interactive design takes the points it wrote from
  // memory; the spar and multi-pipe dialogs open nothing afterwards, and the
  // spheres' result is a control file.
  const bool shows_payout = batch != 1 && type_code != 3 && type_code != 6 && type_code != 8 &&
                            type_code != 16 && type_code != 19;
  if (shows_payout) expect_payout_view(session);
  int status = -1;
  switch (type_code) {
    case 1:
      // The elbow design is never given the batch flag.
      status = run_shaped(session, fw.shaped_designers.elbow_design, "Elbow1 parametric", name,
                          name_length, 0);
      break;
    case 2:
      status = run_shaped(session, fw.shaped_designers.plate_parametric, "Plate parametric", name,
                          name_length, batch);
      break;
    case 3:
      sphere_design(session, name, name_length, batch, 1, status);
      break;
    case 6:
      sphere_design(session, name, name_length, batch, 2, status);
      break;
    case 8:
      sphere_design(session, name, name_length, batch, 3, status);
      break;
    case 4:
      PIPWININI(session, name, name_length, batch, status, kPipeMode, name_capacity);
      break;
    case 7:
      dome_vessel_design(session, name, status);
      break;
    case 13:
      PIPWININI(session, name, name_length, batch, status, kJoiningPathMode, name_capacity);
      break;
    case 18:
      PIPWININI(session, name, name_length, batch, status, kTaperedShaftMode, name_capacity);
      break;
    case 10:
      status = hoop_winding_design(session, name);
      break;
    case 11:
    case 22:
      status = multihoop_design(session, type_code, name, batch);
      break;
    case 12:
      edge_winding_design(session, name, name_length, status);
      break;
    case 15:
      javelin_design(session, name, name_length, batch, status);
      break;
    case 16:
      // Everything happens in the spar dialogs, which open nothing afterwards.
      if (fw.shaped_designers.spar_winding == nullptr) {
        status = report_unavailable(session, "Spar Winding");
      } else {
        fw.shaped_designers.spar_winding(session);
        fw.result_written = false;
        status = 0;
      }
      break;
    case 19:
      // Everything happens in its dialog, which opens nothing afterwards.
      multipipe_design(session);
      fw.result_written = false;
      status = 0;
      break;
    case 20:
      status = pipe_reducer_design(session);
      name = session.program.design_file_name;
      break;
    case 21:
      tape_edge_cone_design(session, name, name_length, status);
      break;
    case 23:
      autofib_design(session, status, name, batch);
      break;
    default:
      break;
  }
  name_length = static_cast<int>(name.size());

  // Only a design that wrote its result is done: a batch leaves the others
  // out of its control file, and nothing is opened for them.
  const bool done = status >= 0 && fw.result_written;
  if (batch == 1) {
    if (!done) fw.batch_error_flag = 1;
  } else if (done) {
    show_result(session, name, name_length, type_code == 3 || type_code == 6 || type_code == 8);
  }
  forget_written_payout(session);
  design_file_name = name;
  name_length = static_cast<int>(design_file_name.size());
}

}  // namespace wyndra
