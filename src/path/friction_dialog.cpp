/*
 * Builds and runs the dialog in which a fibre path is laid step by step. make_friction_dialog lays
 * out the controls and binds two handlers: friction_dialog_init fills them from the session, and
 * friction_dialog_proc turns each notification into a change of state or a call to a path command.
 * The choices are kept in session.path.friction, where friction_create reads them on each press of
 * the create button. Closing through finish or cancel leads to friction_finish_save, which offers
 * to save the path and then to create the payout; restarting offers the save and runs the winding
 * command again.
 */
#include "path/friction_dialog.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/catalogue.h"
#include "base/edit_format.h"
#include "base/free_form.h"
#include "base/help_topics.h"
#include "base/higher_layers.h"
#include "base/main_menu_bar.h"
#include "base/question_dialog.h"
#include "base/rounding.h"
#include "base/session.h"
#include "base/value_dialog.h"
#include "path/dialog_controls.h"
#include "path/fibre_path_file.h"
#include "path/friction_create.h"
#include "path/friction_edits.h"
#include "path/hoop_reversal.h"
#include "path/patch_winding.h"
#include "path/path_commands.h"
#include "path/path_tool_support.h"

namespace wyndra {
namespace {

namespace id = friction_control;
using platform::ControlKind;

constexpr int kMsgCaption = 695;       // "Set Fricion / Path Control"
constexpr int kMsgSavePath = 179;      // "Save fibre path ?"
constexpr int kMsgCreatePayout = 180;  // "Create payout path ?"
constexpr int kMsgAdjustPitch = 620;   // "Adjust Pitch?"
constexpr int kHelpTopic = 8;
constexpr int kYes = 1;
constexpr double kTwoPi = 6.28318530717958;

// The order is the numbering of the path types: entry i stands for type i + 1, so type 4 marks
// constant_angle. check_type depends on it.
constexpr int kTypeButtons[] = {id::geodesic, id::lf_friction, id::rh_friction, id::constant_angle,
                                id::constant_pitch};

// choose_step_count reads the number out of the entry's text, so each entry must parse as an
// integer. The first must stay "1" to agree with the step_count set in friction_dialog_init.
const std::vector<std::string> kStepCounts{"1", "2", "10", "20", "50", "100", "1000", "2000"};
// Padded to 19 characters, as the list holds them; the index is stop_mode.
const std::vector<std::string> kStopConditions{
    "No Stop Condtion   ",
    "Stop when X <=     ", "Stop when X >=     ", "Stop when Angle  >=", "Stop when Angle  <="};

// A value that cannot be formatted gives an empty text, which leaves the edit blank.
std::string fmt(std::string_view format, double value) {
  return format_real(format, value).value_or("");
}

// The radio buttons of the path types act as one group.
void check_type(platform::Dialog& d, int type) {
  for (int i = 0; i < 5; ++i) d.set_checked(kTypeButtons[i], i + 1 == type);
}

// Checks nothing: the caller must have made sure that path_count is a valid circuit and that the
// circuit has points. A circuit with first 11 and count 3 gives 13.
int last_point_number(const PayoutState& path) {
  const CircuitRecord& c = path.circuit_table[static_cast<std::size_t>(path.path_count)];
  return c.first + c.count - 1;
}

// Constant Angle (4) or Constant Pitch (5) chosen: the wind angle at the last
// point becomes the angle held; on an X,R mandrel the pitch it gives is
// proposed for constant pitch.
void choose_constant_type(Session& session, platform::Dialog& d, int type) {
  PathState& path = session.path;
  FrictionState& friction = path.friction;
  if (session.payout.path_count < 1 || session.payout.path_count > kCircuitCapacity) return;
  const CircuitRecord& c =
      session.payout.circuit_table[static_cast<std::size_t>(session.payout.path_count)];
  // With fewer than two points the choice is undone: the mark, the path type and the enabled
  // controls all go back to geodesic.
  if (c.count < 2) {
    check_type(d, kGeodesicPath);
    friction.path_type = kGeodesicPath;
    friction_controls_enable(d, friction.path_type);
    return;
  }
  const int last = last_point_number(session.payout);
  const Vec3& p = session.payout.path_xyz[static_cast<std::size_t>(last)];
  const bool axisymmetric = session.mandrel.mesh_mandrel == 0;
  if (axisymmetric) {
    float radius = 0.0f;
    // Starts from the angle already held, which therefore survives if GETRWA sets nothing.
    float angle = friction.constant_wind_angle;
    GETRWA(session, radius, angle, p, path.step.path_direction, session.mandrel.MAN,
           session.mandrel.NOPNT);
    friction.constant_wind_angle = angle;
    // An angle of 0 runs along the meridian: it has no pitch.
    const double tangent = std::tan(static_cast<double>(angle));
    // The pitch is the advance in one turn at this radius, the circumference divided by the
    // tangent: radius 50 at 45 degrees gives about 314.16. pitch_angle in the create step does the
    // inverse, so an unchanged pitch leads back to the same angle at the same radius.
    if (tangent != 0.0) friction.constant_pitch = radius * kTwoPi / tangent;
  } else {
    // A mesh mandrel has no profile to measure against, so only the angle is set. No pitch is
    // proposed, and pitch_angle leaves this angle as it is.
    path_point_frame(session, friction.constant_wind_angle, path.step.path_direction,
                     session.payout.path_element[static_cast<std::size_t>(last)]);
  }
  // The box edits constant_pitch in place, and the path type is switched whatever status it
  // reports. A pitch of 0 is not refused here; friction_create stops on it with a warning.
  if (type == kConstantPitchPath && axisymmetric) {
    int status = 0;
    ask_value(session, 0, kMsgAdjustPitch, 1, 1, friction.constant_pitch, status, 0);
  }
  friction.path_type = type;
  friction_controls_enable(d, friction.path_type);
}

// The arrows moved: both show the percentage, the fine one in tenths.
void percentage_arrows(Session& session, platform::Dialog& d, int arrows) {
  FrictionState& friction = session.path.friction;
  const int p = d.at(arrows).position;
  // A fine position of 255 means 25.5 percent and puts the whole arrow at 25, the integer division
  // dropping the tenth.
  if (arrows == id::tenth_percent) {
    friction.friction_percent = p / 10.0;
    d.set_text(id::percent, fmt("(F6.1)", friction.friction_percent));
    d.set_position(id::whole_percent, p / 10);
  } else {
    // A whole position of 25 puts the fine arrow at 250. The percentage is then read back from the
    // fine arrow, so the stored value and that arrow agree.
    d.set_text(id::percent, fmt("(F6.1)", p));
    d.set_position(id::tenth_percent, 10 * p);
    friction.friction_percent = d.at(id::tenth_percent).position / 10.0;
  }
  // The arrows and the edit show only the size; the side is carried by the sign, negative for
  // left-hand friction. It has to be put back after each move because the positions are not
  // negative.
  if (friction.path_type == kFrictionLeftPath)
    friction.friction_percent = -friction.friction_percent;
}

// The step count of the selected list entry; 0 when it does not read.
void choose_step_count(Session& session, platform::Dialog& d) {
  FrictionState& friction = session.path.friction;
  const int row = d.selection(id::step_list);
  int count = 0;
  // With nothing selected the row is negative and count stays 0, in which case friction_create
  // makes no step.
  if (row >= 0 && row < static_cast<int>(d.at(id::step_list).items.size()) &&
      parse_free_form(d.at(id::step_list).items[static_cast<std::size_t>(row)], count) !=
          ReadStatus::ok)
    count = 0;
  friction.step_count = count;
  // Deleting follows the same list as creating.
  friction.delete_count = count;
}

// The dialog closes: its place is kept for the next opening ((5, 5) when the
// host could not tell it).
void close_friction_dialog(Session& session, platform::Dialog& d) {
  d.end(0);
  const platform::Rect& r = d.placement;
  session.path.friction.friction_dialog_position = r.width() > 0 && r.height() > 0
                                                       ? std::array<int, 2>{r.left, r.top}
                                                       : std::array<int, 2>{5, 5};
  // Drops the session's hold on the dialog, to which d is only a reference. A caller that still
  // needs d, or is running inside one of its handlers, must keep a shared pointer of its own, as
  // friction_dialog_proc does.
  session.path.dialogs.friction_dialog_window.reset();
}

void restart_path(Session& session, platform::Dialog& d) {
  const PayoutState& path = session.payout;
  // A save is offered only when the circuit has more than its starting point. The restart goes
  // ahead whatever the answer or the outcome of the save.
  if (path.path_count >= 1 && path.path_count <= kCircuitCapacity &&
      path.circuit_table[static_cast<std::size_t>(path.path_count)].count > 1) {
    int answer = 0;
    ask_yes_no(session, kMsgSavePath, answer, 0);
    if (answer == kYes) {
      int status = 0;
      write_fib_file(session, 1, status);
    }
  }
  close_friction_dialog(session, d);
  patch_winding_command(session, 2, 0);
}

}  // namespace

// In effect the controls are usable for the left-hand and right-hand friction types only. The
// percent edit is not in the list, because it stays disabled and shows what the arrows set.
void friction_controls_enable(platform::Dialog& d, int path_type) {
  const bool friction = path_type != kGeodesicPath && path_type != kConstantAnglePath &&
                        path_type != kConstantPitchPath;
  for (int control : {id::coefficient, id::whole_percent, id::tenth_percent})
    d.set_enabled(control, friction);
}

std::shared_ptr<platform::Dialog> make_friction_dialog(Session& session) {
  auto dialog = std::make_shared<platform::Dialog>(kFrictionDialog, "Set Friction");
  platform::Dialog& d = *dialog;
  d.size = {423, 101};
  d.font = {"MS Sans Serif", 8};
  add_control(d, id::geodesic, ControlKind::radio_button, "Geodesic", 7, 6, 70, 10);
  add_control(d, id::lf_friction, ControlKind::radio_button, "LF Friction", 7, 19, 70, 10);
  add_control(d, id::rh_friction, ControlKind::radio_button, "RH Friction", 7, 32, 70, 10);
  add_control(d, id::constant_angle, ControlKind::radio_button, "Constant Angle", 7, 45, 70, 10);
  add_control(d, id::constant_pitch, ControlKind::radio_button, "Constant Pitch", 7, 58, 70, 10);
  // Labels share the id 0, as no handler here looks one up.
  add_control(d, 0, ControlKind::label, "Friction Percentage %", 84, 6, 80, 9);
  add_control(d, id::percent, ControlKind::edit, "", 84, 16, 40, 12);
  add_control(d, id::whole_percent, ControlKind::up_down, "", 127, 16, 10, 12);
  add_control(d, id::tenth_percent, ControlKind::up_down, "", 140, 16, 10, 12);
  add_control(d, 0, ControlKind::label, "Friction Coefficient", 84, 32, 80, 9);
  add_control(d, id::coefficient, ControlKind::edit, "", 84, 42, 40, 12);
  add_control(d, 0, ControlKind::label, "Create/Delete Step", 84, 58, 80, 9);
  add_control(d, id::step_list, ControlKind::combo_box, "", 84, 68, 50, 12);
  add_control(d, id::create, ControlKind::button, "Create Fibre Path", 170, 6, 70, 14);
  add_control(d, id::remove, ControlKind::button, "Delete Fibre Path", 170, 24, 70, 14);
  add_control(d, id::fix_point, ControlKind::button, "Fix Point", 170, 42, 70, 14);
  add_control(d, id::unfix_point, ControlKind::button, "Unfix Point", 170, 60, 70, 14);
  add_control(d, id::stop_list, ControlKind::combo_box, "", 250, 6, 85, 12);
  add_control(d, 0, ControlKind::label, "Stop Value", 250, 24, 50, 9);
  add_control(d, id::stop_value, ControlKind::edit, "", 250, 34, 50, 12);
  add_control(d, id::reflections, ControlKind::button, "Reflections", 250, 60, 70, 14);
  add_control(d, id::test_hoop, ControlKind::button, "Test Hoop Pts", 250, 78, 70, 14);
  add_control(d, id::views, ControlKind::button, "Views Dialog", 345, 6, 70, 14);
  add_control(d, id::help, ControlKind::button, "Help", 345, 24, 70, 14);
  add_control(d, id::finish_save, ControlKind::default_button, "Finish and  Save", 345, 42, 70, 14);
  add_control(d, id::restart, ControlKind::default_button, "Restart Path", 345, 60, 70, 14);
  // Both arrows cover 0 to 100 percent, the fine one in tenths. The two ranges must keep the ratio
  // of 10 that percentage_arrows converts with.
  d.at(id::whole_percent).range_max = 100;
  d.at(id::tenth_percent).range_max = 1000;
  d.at(id::percent).read_only = true;

  // (0, 0) stands for no place kept yet. Otherwise the corner saved at the last closing is used,
  // in a rectangle of width and height 1, which close_friction_dialog would still count as a known
  // place.
  const std::array<int, 2>& position = session.path.friction.friction_dialog_position;
  if (position == std::array<int, 2>{0, 0})
    d.beside_main_window = true;
  else
    d.placement = {position[0], position[1], position[0] + 1, position[1] + 1};
  // Both handlers hold the session by reference, so it must outlive the dialog.
  d.on_init = [&session](platform::Dialog& dlg) { friction_dialog_init(session, dlg); };
  d.on_command = [&session](platform::Dialog& dlg, int control, int notification) {
    friction_dialog_proc(session, dlg, control, notification);
  };
  return dialog;
}

void friction_dialog_init(Session& session, platform::Dialog& d) {
  FrictionState& friction = session.path.friction;
  // A type outside 1 to 5 would leave every radio button unmarked, so it is replaced first.
  if (friction.path_type < 1 || friction.path_type > 5) friction.path_type = kGeodesicPath;
  check_type(d, friction.path_type);
  d.set_items(id::step_list, kStepCounts);
  d.set_selection(id::step_list, 0);
  // The step count and the stop mode start afresh at each opening, set here to match the first
  // entry of their lists. The path type, coefficient and percentage are carried over from the
  // session.
  friction.step_count = 1;
  d.set_items(id::stop_list, kStopConditions);
  d.set_selection(id::stop_list, 0);
  friction.stop_mode = 0;
  d.set_text(id::coefficient, fmt("(F7.3)", std::abs(friction.friction_coefficient)));
  d.set_text(id::percent, fmt("(F7.1)", std::abs(friction.friction_percent)));
  // Rounded rather than cut off, so that a product falling just short of a whole tenth does not
  // lose it. A stored -25.5 gives 255, and the whole arrow then gets 25.
  const int tenths = static_cast<int>(round_half_away(10.0 * std::abs(friction.friction_percent)));
  d.set_position(id::tenth_percent, tenths);
  d.set_position(id::whole_percent, d.at(id::tenth_percent).position / 10);
  friction_controls_enable(d, friction.path_type);
  d.set_enabled(id::percent, false);
  // These texts replace the English ones given at creation; controls not named here keep theirs.
  d.set_title(get_message_utf8(session, kMsgCaption));
  d.set_caption(id::geodesic, get_message_utf8(session, 1212));
  d.set_caption(id::lf_friction, get_message_utf8(session, 1211));
  d.set_caption(id::rh_friction, get_message_utf8(session, 1213));
  d.set_caption(id::constant_angle, get_message_utf8(session, 1214));
  d.set_caption(id::constant_pitch, get_message_utf8(session, 619));
  d.set_caption(id::create, get_message_utf8(session, 1203));
  d.set_caption(id::remove, get_message_utf8(session, 1205));
  d.set_caption(id::test_hoop, get_message_utf8(session, 1216));
  d.set_caption(id::finish_save, get_message_utf8(session, 1202));
  // Reflections are offered on mesh mandrels only, and the views button only while the 3D graphics
  // are off.
  d.set_visible(id::reflections, session.mandrel.mesh_mandrel == 1);
  d.set_visible(id::views, session.program.opengl_on != 1);
}

void friction_dialog_proc(Session& session, platform::Dialog& d, int control, int notification) {
  // The dialog may close itself below: it lives until the handling ends.
  const auto keep = session.path.dialogs.friction_dialog_window;
  FrictionState& friction = session.path.friction;
  if (notification == platform::notify::position_changed) {
    if (control == id::tenth_percent || control == id::whole_percent)
      percentage_arrows(session, d, control);
    return;
  }
  if (notification == platform::notify::selection_changed) {
    if (control == id::stop_list) {
      // No selection comes back as a negative index and is treated as mode 0, no stop condition.
      // friction_create reads the stop value again before a run, so a number typed after this
      // point still counts.
      friction.stop_mode = std::max(d.selection(id::stop_list), 0);
      read_stop_value(session, d, friction.stop_mode);
    } else if (control == id::step_list) {
      choose_step_count(session, d);
    }
    return;
  }
  if (notification != platform::notify::clicked) return;
  switch (control) {
    case id::geodesic:
    case id::lf_friction:
    case id::rh_friction:
      check_type(d, control == id::geodesic      ? kGeodesicPath
                    : control == id::lf_friction ? kFrictionLeftPath
                                                 : kFrictionRightPath);
      if (control == id::geodesic) {
        friction.path_type = kGeodesicPath;
      } else if (control == id::lf_friction) {
        // Taking the size first makes the sign right whichever side was chosen before: 25.5
        // becomes -25.5 here, and the right-hand branch turns it back to 25.5.
        friction.friction_percent = -std::abs(friction.friction_percent);
        friction.path_type = kFrictionLeftPath;
      } else {
        friction.friction_percent = std::abs(friction.friction_percent);
        friction.path_type = kFrictionRightPath;
      }
      friction_controls_enable(d, friction.path_type);
      break;
    case id::constant_angle:
    case id::constant_pitch:
      // The mark is set before the call because choose_constant_type may move it back to geodesic
      // when the circuit is too short.
      check_type(d, control == id::constant_angle ? kConstantAnglePath : kConstantPitchPath);
      choose_constant_type(session, d,
                           control == id::constant_angle ? kConstantAnglePath : kConstantPitchPath);
      break;
    case id::create:
      friction_create(session, d);
      break;
    case id::remove:
      friction_delete(session);
      break;
    case id::fix_point:
      fix_path_point(session);
      break;
    case id::unfix_point:
      unfix_path_point(session);
      break;
    case id::reflections:
      reflect_path(session);
      break;
    case id::test_hoop:
      test_hoop_points(session, 0);
      break;
    case id::views:
      show_view_panel(session);
      break;
    case id::help:
      show_help_topic(session, kHelpTopic);
      break;
    case id::restart:
      restart_path(session, d);
      break;
    // Cancelling the dialog takes the same way as the finish button, so the save is offered there
    // too. The dialog is closed before the questions of friction_finish_save appear.
    case id::finish_save:
    case platform::id_cancel:
      hide_view_panel(session);
      close_friction_dialog(session, d);
      friction_finish_save(session);
      break;
    default:
      break;
  }
}

// Each way out enables the main menus exactly once, and a new early return has to do the same or
// the menus stay as they were.
void friction_finish_save(Session& session) {
  show_path_point_status(session);
  const PayoutState& path = session.payout;
  if (path.path_count < 1 || path.path_count > kCircuitCapacity) {
    enable_main_menus(session, 0);
    return;
  }
  const CircuitRecord& c = path.circuit_table[static_cast<std::size_t>(path.path_count)];
  // True when the number of the last point is below 1: first 1 with count 0 adds up to 1, and
  // there is nothing to save.
  if (c.first + c.count < 2) {
    enable_main_menus(session, 0);
    return;
  }
  int answer = 0;
  ask_yes_no(session, kMsgSavePath, answer, 0);
  if (answer != kYes) {
    enable_main_menus(session, 0);
    return;
  }
  int status = 0;
  write_fib_file(session, 1, status);
  enable_main_menus(session, 0);
  // A cancelled or failed save ends here, without the payout question. A reversed copy that could
  // not be written also counts as failed.
  if (status < 0) return;
  ask_yes_no(session, kMsgCreatePayout, answer, 0);
  if (answer == kYes) run_create_payout(session, 1, 1, 0, status);
}

}  // namespace wyndra
