#include "path/patch_winding.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "base/header_variables.h"
#include "base/higher_layers.h"
#include "base/session.h"
#include "base/text_output.h"
#include "base/value_dialog.h"
#include "mandrel/mandrel_reader.h"
#include "path/fibre_path_file.h"
#include "path/path_commands.h"
#include "path/path_start.h"
#include "path/path_tool_support.h"
#include "path/start_angle_dialog.h"
#include "path/start_x_dialog.h"

namespace wyndra {
namespace {

constexpr int kMsgBandWidth = 147;  // "Enter band width"
constexpr float kDefaultBandWidth = 10.0f;
constexpr int kDefaultElementsPerRev = 60;
constexpr int kHoopDownSense = -1;
constexpr int kHoopUp = 3;
constexpr int kHoopDown = 4;
constexpr int kFibrePathView = 2;  // display mode of the fibre path

// The path tools' state as a new path finds it.
void reset_path_state(Session& session) {
  FrictionState& friction = session.path.friction;
  friction.fixed_point_index = 0;
  friction.delete_count = 1;
  friction.path_type = kGeodesicPath;
  if (friction.friction_coefficient <= 0.01) friction.friction_coefficient = 0.12;
  friction.friction_percent = 0.0;
  ProgramState& program = session.program;
  program.display_mode = kFibrePathView;
  View2dState& view = program.view_2d;
  view.angles = {0.0f, 0.0f, 0.0f};
  view.hidden_style = 3;
  view.view_hold = 0;
  view.shown_winding = 0;
  MandrelState& mandrel = session.mandrel;
  mandrel.IPTOT = 0;
  mandrel.pay_transform = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  mandrel.pay_transform_inverse = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  mandrel.pay_transform_on = 0;
  program.reapay_count = 0;
}

// The header variable "BANDWIDTH" when the mandrel or path file gave a
// usable one: a width of 0 or less is no band width.
bool header_band_width(const Session& session, float& width) {
  int status = 0;
  double value = 0;
  get_reapay_var(session, "BANDWIDTH", status, value);
  if (status != 0 || !(value > 0.0) || !std::isfinite(value)) return false;
  width = static_cast<float>(value);
  return true;
}

// The 3D window shows a mesh mandrel's path always, an X,R mandrel's only when
// it is in use already.
void show_in_3d(Session& session) {
  ProgramState& program = session.program;
  if (session.mandrel.mesh_mandrel == 1) program.opengl_on = 1;
  if (program.opengl_on == 1) advanced_graphics_build(session, program.display_mode);
}

// Modes 1 and 6: the path of a fibre path file, continued in the Set
// Friction tool (1) or only shown (6).
void load_fibre_path(Session& session, int mode) {
  PathState& path = session.path;
  session.mandrel.NOELEM = 0;
  session.program.header_var_add_flag = 1;
  int status = 0;
  read_fib_file(session, 1, status);
  if (status != 0) return;
  const int k = session.payout.path_count;
  if (k < 1 || k > kCircuitCapacity) return;
  const CircuitRecord& circuit = session.payout.circuit_table[static_cast<std::size_t>(k)];
  const int last = circuit.first + circuit.count - 1;
  if (last <= 0) return;
  if (!find_crossed_edge(session, path.step.current_edge, last)) return;
  header_band_width(session, session.payout.band_width);
  if (session.payout.band_width <= 0.0f) session.payout.band_width = kDefaultBandWidth;
  session.program.view_2d.draw_in_steps = 0;
  main_window_redraw(session);
  show_in_3d(session);
  if (mode == 1) open_friction_dialog(session);
}

// Modes 0, 3, 5 and 8: the mandrel, from the automatic start record (3, 8)
// or chosen by the user; an automatic start given the mandrel's text reads
// that in place of the file. false when it could not be read.
bool load_mandrel(Session& session, int mode, std::string_view mandrel_text) {
  MandrelState& mandrel = session.mandrel;
  const AutoStartRecord& start = session.path.auto_start;
  const bool automatic = mode == 3 || mode == 8;
  int ask = 1;
  if (automatic) {
    mandrel.mesh_mandrel = 0;
    mandrel.NOELEM =
        start.auto_elements_per_rev >= 1 ? start.auto_elements_per_rev : kDefaultElementsPerRev;
    if (start.auto_band_width > 0.0)
      session.payout.band_width = static_cast<float>(start.auto_band_width);
    ask = 0;
  } else {
    mandrel.NOELEM = 0;
  }
  session.program.header_var_add_flag = 1;
  int status = 0;
  // An automatic start asks for nothing: the caller's element count stands
  // or the read fails.
  mandrel.fixed_elements = automatic ? 1 : 0;
  if (automatic && !mandrel_text.empty())
    read_mnd_text(session, mandrel_text, status);
  else
    read_mnd(session, 0, ask, status);
  mandrel.fixed_elements = 0;
  show_in_3d(session);
  return status >= 0;
}

// The band width of a new path, when none is set: the header variable, else
// the user's answer (10.0 when he cancels).
void settle_band_width(Session& session) {
  float& width = session.payout.band_width;
  if (width > 0.0f || header_band_width(session, width)) return;
  double answer = kDefaultBandWidth;
  int status = 0;
  ask_value(session, 0, kMsgBandWidth, 1, 1, answer, status, 0);
  width = static_cast<float>(std::abs(answer));
}

}  // namespace

void patch_winding_command(Session& session, int mode, int winding_type,
                           std::optional<int> graphics_3d, std::string_view mandrel_text) {
  ProgramState& program = session.program;
  PathState& path = session.path;
  if (graphics_3d) {
    program.opengl_on = *graphics_3d != 0 ? 1 : 0;
  } else if (program.opengl_on == 1) {
    program.opengl_on = 0;
    text_window_write(session, "OpenGL Graphics OFF");
  }
  session.payout.path_count = 0;
  if (winding_type != 0) program.winding_type = winding_type;
  path.friction.fixed_point_index = 0;

  if (mode != 2) {
    reset_path_state(session);
    if (mode == 1 || mode == 6) {
      load_fibre_path(session, mode);
      return;
    }
    const bool read = load_mandrel(session, mode, mandrel_text);
    // The export writes the elements: a mandrel read without them (its
    // element count prompt cancelled) has nothing to export.
    if (mode == 5) {
      if (read && session.mandrel.element_count > 0) nastran_bdf_export(session, 0);
      return;
    }
    if (!read) return;
  }
  // A path is traced over the elements: without them it ends here, nothing
  // started and nothing written.
  if (session.mandrel.element_count < 1) return;

  path.friction.path_type = kGeodesicPath;
  program.view_2d.angles = {0.0f, 0.0f, 0.0f};
  settle_band_width(session);
  if (session.mandrel.mesh_mandrel == 0) {
    session.payout.path_count = 0;
    session.payout.circuit_table[1] = {0, 0};
  }
  main_window_redraw(session);
  int status = 0;
  LAMSTT(session, mode, status);
}

void LAMSTT(Session& session, int mode, int& status) {
  status = 0;
  PathState& path = session.path;
  session.payout.path_count = 1;
  session.payout.circuit_table[1].first = 1;
  if (mode == 3 || mode == 8) {
    const AutoStartRecord& start = path.auto_start;
    session.payout.band_width = static_cast<float>(start.auto_band_width);
    double x = start.auto_start_x;
    mesh_start_point_at_x(session, x, status);
    if (status != 0) return;
    start_angle_command(session, start.auto_start_sense == kHoopDownSense ? kHoopDown : kHoopUp,
                        mode == 8 ? 0 : kStartAngleAutomatic);
    return;
  }
  PathDialogs& dialogs = path.dialogs;
  if (session.mandrel.mesh_mandrel != 1) {
    dialogs.start_x_window = make_start_x_dialog(session);
    session.host.dialogs().open_modeless(dialogs.start_x_window);
    return;
  }
  if (!session.host.gl_window().is_open()) return;
  dialogs.start_position_window = make_start_position_dialog(session);
  if (dialogs.start_position_window)
    session.host.dialogs().open_modeless(dialogs.start_position_window);
}

void joining_path_wizard(Session& session, int& result, std::optional<int> initialisation) {
  constexpr int kSkipPayoutFiles = 99;
  constexpr int kAskPayoutFiles = 124;
  result = join_path_wizard_dialog_proc(
      session, initialisation == kSkipPayoutFiles ? kSkipPayoutFiles : kAskPayoutFiles);
  if (result == 0) patch_winding_command(session, 8, 47, 1);
}

}  // namespace wyndra
