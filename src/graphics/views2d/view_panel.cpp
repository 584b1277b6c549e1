/*
 * Runs the modeless panel that steers the 2D views, turning button presses, list choices and typed
 * fields into session state and repaints. open_view_panel builds the dialog, whose callbacks lead
 * to view_panel_init and view_panel_proc; clicks in the main window reach the same procedure
 * through patch_view_command. Many commands finish in common_tail, which reads the range, clip
 * plane and angle fields back into the session, so code that changes the angles must write the
 * fields before it gets there. Closing goes through close_panel, which saves the position and
 * gives up the shared pointer.
 */
#include "graphics/views2d/view_panel.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "base/catalogue.h"
#include "base/edit_format.h"
#include "base/free_form.h"
#include "base/help_topics.h"
#include "base/higher_layers.h"
#include "base/main_menu_bar.h"
#include "base/rounding.h"
#include "base/session.h"
#include "base/text_output.h"
#include "base/value_dialog.h"
#include "base/warnings.h"
#include "graphics/drawing_primitives.h"
#include "graphics/graphics_commands.h"
#include "graphics/views2d/view_projection.h"
#include "path/start_x_dialog.h"
#include "path/surface_pick.h"

namespace wyndra {
namespace {

using platform::ControlKind;
using platform::place;

// These ids serve both as control ids and as the command codes view_panel_proc switches on. A pick
// request also stores one of them, so that a click in the main window can come back as that
// command.
enum PanelControl : int {
  kExit = 1,
  kClose = 2,
  kHelp = 1055,
  kStepUp = 1056,
  kStepDown = 1057,
  kStepSize = 1089,
  kRangeFrom = 1090,
  kRangeTo = 1091,
  kPlane1 = 1092,
  kPlane2 = 1093,
  kAngleX = 1139,
  kAngleY = 1140,
  kAngleZ = 1141,
  kZoomWindow = 1142,
  kZoomAll = 1143,
  kZoomFactor = 1144,
  kPanView = 1145,
  kIdNodes = 1152,
  kPatchNormals = 1153,
  kBackCull = 1154,
  kInSteps = 1155,
  kPropertyDisplay = 1156,
  kWhatList = 1158,
  kDirectionList = 1159,
  kClipPlanes = 1161,
  kDraw = 1343,
  kNastran = 1344,
  kAdvanced = 1345,
};

constexpr int kHelpTopic = 4;
constexpr int kMeshView = 2;
// Directions count from 1, one more than the list position. Choices 1 to 5 have a row in
// kDirectionPresets; this one has none and leaves the angles to the user.
constexpr int kUserDirection = 6;
constexpr double kDegrees = 57.2957795130823;
constexpr std::size_t kSmallField = 7;
constexpr std::size_t kLongField = 19;
constexpr double kCrossDivisor = 250.0;
constexpr int kMsgZoomClicks = 265;
constexpr int kMsgPanClicks = 266;
constexpr int kMsgZoomFactor = 145;
constexpr int kMsgNodeNumber = 146;
constexpr int kPayoutView = 4;         // display_mode of a payout view
constexpr int kViewCurrentPayout = 1;  // view_pay_file mode of the file just written
constexpr int kViewPayoutCommand = 2;  // view_pay_file mode of command 108

// The list position is stored as payout_display_choice without an offset, so reordering these
// entries changes what a stored choice means.
constexpr std::array<int, 8> kPayoutChoices = {393, 384, 385, 386, 387, 388, 389, 383};
constexpr std::array<int, 6> kHiddenChoices = {651, 652, 653, 654, 655, 656};
constexpr std::array<const char*, 6> kDirections = {
    "01: X-Y (Side)",   "02: X-Z (Plan)",      "03: Y-Z (X- end)",
    "04: Y-Z (X+ end)", "05: XYZ (Isometric)", "06: XYZ (User defined)"};
// Degrees about X, Y and Z, one row for each of the first five entries of kDirections and in the
// same order.
constexpr std::array<std::array<float, 3>, 5> kDirectionPresets = {
    {{0, 0, 0}, {90, 0, 0}, {0, 90, 0}, {0, -90, 0}, {0, 30, 30}}};
constexpr std::array<int, 8> kStepSizes = {1, 2, 10, 20, 50, 100, 1000, 2000};

// A field's text as the panel reads it: at most length characters,
// trailing blanks dropped.
std::string field(const platform::Dialog& dialog, int id, std::size_t length) {
  std::string text = dialog.text(id).substr(0, length);
  // For a field of blanks only, find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole
  // text is erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// Gives nothing when the text does not parse as a T, which leaves each caller to choose between a
// default and the value it already has.
template <class T>
std::optional<T> read_field(const platform::Dialog& dialog, int id, std::size_t length) {
  T value{};
  if (parse_free_form(field(dialog, id, length), value) != ReadStatus::ok) return std::nullopt;
  return value;
}

// 22 is the length of the longest direction text, "06: XYZ (User defined)"; a longer one would be
// cut by the resize.
std::string padded(const char* text) {
  std::string s(text);
  s.resize(22, ' ');
  return s;
}

// The session keeps radians and the fields show degrees with one decimal. As common_tail reads
// these fields back, an angle of 30.04 degrees becomes 30.0 in the session after one round trip.
void write_angle_fields(Session& session, platform::Dialog& dialog) {
  const auto& angles = session.program.view_2d.angles;
  const std::array<int, 3> ids = {kAngleX, kAngleY, kAngleZ};
  for (std::size_t i = 0; i < ids.size(); ++i)
    dialog.set_text(ids[i], format_real("(f6.1)", angles[i] * kDegrees).value_or("******"));
}

// Shows the state the session really holds. This matters after check_box, where ticking one box
// can switch another option off without touching its control.
void sync_check_boxes(Session& session, platform::Dialog& dialog) {
  const auto& g = session.graphics;
  dialog.set_checked(kBackCull, g.views2d.back_surface_cull == 1);
  dialog.set_checked(kPatchNormals, g.views2d.patch_normals_on == 1);
  dialog.set_checked(kPropertyDisplay, g.views2d.property_display_on == 1);
  dialog.set_checked(kInSteps, session.program.view_2d.draw_in_steps == 1);
}

// What every command but a few ends with: the range, clip plane and angle
// fields read back, the check boxes shown, and the repaint if asked for.
void common_tail(Session& session, platform::Dialog& dialog, bool repaint) {
  auto& g = session.graphics;
  // An unreadable range bound becomes 0, whereas an unreadable clip plane keeps its previous
  // value.
  g.views2d.draw_range_from = read_field<int>(dialog, kRangeFrom, kSmallField).value_or(0);
  g.views2d.draw_range_to = read_field<int>(dialog, kRangeTo, kSmallField).value_or(0);
  if (auto x = read_field<double>(dialog, kPlane1, kSmallField)) g.clip_x_plane1 = *x;
  if (auto x = read_field<double>(dialog, kPlane2, kSmallField)) g.clip_x_plane2 = *x;
  const std::array<int, 3> ids = {kAngleX, kAngleY, kAngleZ};
  // The fields overwrite the stored angles, and one that does not parse sets its angle to 0.
  // Angles changed elsewhere are lost here unless write_angle_fields has run first.
  for (std::size_t i = 0; i < ids.size(); ++i)
    session.program.view_2d.angles[i] =
        static_cast<float>(read_field<double>(dialog, ids[i], kLongField).value_or(0.0) / kDegrees);
  sync_check_boxes(session, dialog);
  if (repaint) redraw_main_window(session);
}

void close_panel(Session& session, platform::Dialog& dialog, int id) {
  auto& v = session.graphics.views2d;
  dialog.end(id);
  const platform::Rect& at = dialog.placement;
  // A placement without width holds no usable position, so the panel falls back to (5, 5). The
  // pair is what open_view_panel uses the next time.
  v.view_panel_position =
      at.width() > 0 ? std::array<int, 2>{at.left, at.top} : std::array<int, 2>{5, 5};
  enable_main_menus(session, 0);
  // This may drop the last owner of the dialog, so neither dialog nor the reference into its
  // placement may be used from here on.
  v.view_panel_window.reset();
  // A pick still armed would hand a later click to a panel that is gone.
  auto& request = session.program.window.pick_request;
  // A request that belongs to another dialog is left armed.
  if (request.waiting_dialog == kViewPanel) request = clear_pick_request();
  if (id == kAdvanced) {
    session.program.opengl_on = 1;
    // The payout file on show goes to the 3D window as it is: the user
    // does not have to find it again. A list, or a view of no payout file,
    // asks for the file as the menu's "View Payout Path" does.
    const bool one_payout = session.program.display_mode == kPayoutView && v.view_file_count <= 1 &&
                            !session.program.payout_file_name.empty();
    view_pay_file(session, one_payout ? kViewCurrentPayout : kViewPayoutCommand);
  }
}

void step_size_button(Session& session, platform::Dialog& dialog, int id) {
  const int typed = read_field<int>(dialog, kStepSize, kLongField).value_or(0);
  const auto found = std::find(kStepSizes.begin(), kStepSizes.end(), typed);
  // A size that is not in the table counts as position 0: with 30 typed, "+" gives 2 and "-" gives
  // 2000.
  int position = found == kStepSizes.end() ? 0 : static_cast<int>(found - kStepSizes.begin());
  const int n = static_cast<int>(kStepSizes.size());
  // Both directions wrap round. Adding n - 1 steps back without a negative operand for %: position
  // 0 becomes 7, from 1 to 2000.
  position = id == kStepUp ? (position + 1) % n : (position + n - 1) % n;
  int& step = session.graphics.views2d.step_size;
  step = kStepSizes[static_cast<std::size_t>(position)];
  dialog.set_text(kStepSize, format_int("(I5)", step).value_or("*****"));
}

// Read as a real and rounded, so 2.6 gives 3. Unreadable text and anything up to 1 give 1, which
// keeps the step usable as a divisor; the field itself is not rewritten.
void step_size_typed(Session& session, const platform::Dialog& dialog) {
  const auto typed = read_field<double>(dialog, kStepSize, kSmallField);
  const int step = typed ? nint(*typed) : 1;
  session.graphics.views2d.step_size = step <= 1 ? 1 : step;
}

// Zoom Window and Pan View: the first press asks for two clicks in the main
// window; each click comes back here as the same command.
void pick_command(Session& session, platform::Dialog& dialog, int id) {
  auto& g = session.graphics;
  auto& request = session.program.window.pick_request;
  // Three stages share this function, told apart by the request: not yet armed for this panel,
  // first click, second click. Arming changes nothing in the view.
  if (request.waiting_dialog != kViewPanel) {
    request = set_pick_request(kViewPanel, id);
    console_write_msg(session, id == kZoomWindow ? kMsgZoomClicks : kMsgPanClicks);
    common_tail(session, dialog, false);
    return;
  }
  // The button pressed again while the request is armed but nothing has been picked; the request
  // goes on waiting.
  if (request.picked == 0) return;
  auto& w = session.program.view_2d.window;
  const double cross = (w[2] - w[0]) / kCrossDivisor;
  // The first click is only remembered, and the request stays armed for the second.
  if (request.count <= 1) {
    g.views2d.first_pick = cross_cursor_pick(session, cross);
    common_tail(session, dialog, false);
    return;
  }
  const auto first = g.views2d.first_pick;
  const auto second = cross_cursor_pick(session, cross);
  bool repaint = true;
  if (id == kZoomWindow) {
    // Two clicks on the same vertical or horizontal line would give a window without width or
    // height, so they are refused with a beep and the old window stays.
    if (first[0] != second[0] && first[1] != second[1]) {
      // The corners may be clicked in either order: (8, 2) then (3, 6) gives the window 3, 2, 8,
      // 6.
      w = {std::min(first[0], second[0]), std::min(first[1], second[1]),
           std::max(first[0], second[0]), std::max(first[1], second[1])};
      // view_hold is set to 1 wherever the user has chosen the window by hand; Zoom All, a new
      // view direction and opening the panel put it back to 0.
      session.program.view_2d.view_hold = 1;
    } else {
      warning_beep(session);
      repaint = false;
    }
  } else {
    // The window moves by the second click minus the first and keeps its size, so the point
    // clicked second ends up where the first click was. Clicks at x = 10 and then x = 4 shift the
    // window by -6.
    const double dx = second[0] - first[0];
    const double dy = second[1] - first[1];
    w = {w[0] + dx, w[1] + dy, w[2] + dx, w[3] + dy};
    session.program.view_2d.view_hold = 1;
  }
  // Disarmed after a refused zoom too, so the user has to press the button again for a new try.
  request = clear_pick_request();
  common_tail(session, dialog, repaint);
}

void zoom_factor(Session& session, platform::Dialog& dialog) {
  double factor = 0.5;
  int status = 0;
  ask_value(session, 0, kMsgZoomFactor, 1, 1, factor, status, 0);
  // The negated comparison refuses NaN as well as zero and negative factors, before the divisions
  // below.
  if (status != 0 || !(factor > 0.0)) {
    warning_beep(session);
    common_tail(session, dialog, false);
    return;
  }
  auto& w = session.program.view_2d.window;
  const double cx = 0.5 * (w[0] + w[2]);
  const double cy = 0.5 * (w[1] + w[3]);
  // Dividing the half width by the factor keeps the centre: a window from 0 to 100 becomes -50 to
  // 150 with factor 0.5, and 25 to 75 with factor 2.
  const double hw = 0.5 * (w[2] - w[0]) / factor;
  const double hh = 0.5 * (w[3] - w[1]) / factor;
  w = {cx - hw, cy - hh, cx + hw, cy + hh};
  session.program.view_2d.view_hold = 1;
  common_tail(session, dialog, true);
}

void identify_nodes(Session& session, platform::Dialog& dialog) {
  set_view_matrix(session);
  double number = 1;
  // Asks for one node after another, each time proposing the number typed last. The loop ends when
  // the prompt returns a nonzero status, when the number lies outside 1 to IPTOT, or when no
  // marker was placed.
  for (;;) {
    int status = 0;
    ask_value(session, 1, kMsgNodeNumber, 1, 1, number, status, 0);
    if (status != 0) break;
    const int node = nint(number);
    if (node < 1 || node > session.mandrel.IPTOT) {
      warning_beep(session);
      break;
    }
    int marked = 0;
    id_node_marker(session, session.path.marker_colour, node, marked);
    if (marked != 1) break;
  }
  common_tail(session, dialog, false);
}

void check_box(Session& session, platform::Dialog& dialog, int id) {
  auto& g = session.graphics;
  auto& v = g.views2d;
  const bool on = dialog.checked(id);
  switch (id) {
    case kPatchNormals:
      v.patch_normals_on = on ? 1 : 0;
      // Patch normals and property display exclude each other: switching one on switches the other
      // off, while switching one off leaves the other alone. The tail then corrects the check
      // boxes.
      if (on) v.property_display_on = 0;
      console_write_msg(session, on ? 321 : 320);
      break;
    case kBackCull:
      v.back_surface_cull = on ? 1 : 0;
      console_write_msg(session, on ? 272 : 271);
      break;
    case kInSteps:
      session.program.view_2d.draw_in_steps = on ? 1 : 0;
      break;
    case kPropertyDisplay:
      v.property_display_on = on ? 1 : 0;
      if (on) v.patch_normals_on = 0;
      console_write_msg(session, on ? 277 : 276);
      break;
    case kClipPlanes:
      g.clip_planes_on = on ? 1 : 0;
      // The plane fields can be edited only while clipping is on; their values are kept in the
      // session either way.
      dialog.set_enabled(kPlane1, on);
      dialog.set_enabled(kPlane2, on);
      break;
    default:
      break;
  }
  // No repaint is asked for, so the new setting shows at the next one, for instance after Draw.
  common_tail(session, dialog, false);
}

// Group boxes, like the labels below, share the id -1, because no command handler needs to tell
// them apart.
void add_group(platform::Dialog& dialog, const char* caption, platform::Rect at) {
  dialog.add({.id = -1, .kind = ControlKind::group_box, .caption = caption, .place = at});
}

void add_button(platform::Dialog& dialog, int id, const char* caption, platform::Rect at) {
  dialog.add({.id = id, .kind = ControlKind::button, .caption = caption, .place = at});
}

void add_check(platform::Dialog& dialog, int id, const char* caption, platform::Rect at) {
  dialog.add({.id = id, .kind = ControlKind::check_box, .caption = caption, .place = at});
}

void add_edit(platform::Dialog& dialog, int id, platform::Rect at) {
  dialog.add({.id = id, .kind = ControlKind::edit, .place = at});
}

void add_label(platform::Dialog& dialog, const char* caption, platform::Rect at) {
  dialog.add({.id = -1, .kind = ControlKind::label, .caption = caption, .place = at});
}

}  // namespace

// Mode 1 takes the direction from the list; any other mode keeps the stored choice, as
// view_panel_init needs. A preset replaces the angles (choice 2 sets Ax to 90 degrees), the user
// direction keeps them, and a choice outside 1 to 6 zeroes them. The fields are written in each
// case, because common_tail reads them back.
void set_view_angle_fields(Session& session, platform::Dialog& dialog, int mode) {
  auto& g = session.graphics;
  int& choice = g.views2d.view_direction_choice;
  if (mode == 1) choice = dialog.selection(kDirectionList) + 1;
  if (choice >= 1 && choice <= 5) {
    const auto& preset = kDirectionPresets[static_cast<std::size_t>(choice - 1)];
    for (std::size_t i = 0; i < 3; ++i)
      session.program.view_2d.angles[i] = static_cast<float>(preset[i] / kDegrees);
  } else if (choice != kUserDirection) {
    session.program.view_2d.angles = {0.0f, 0.0f, 0.0f};
  }
  write_angle_fields(session, dialog);
  for (const int id : {kAngleX, kAngleY, kAngleZ}) dialog.set_enabled(id, choice == kUserDirection);
}

// Lays out the controls and connects the callbacks; the values are filled in by view_panel_init.
// The callbacks capture the session by reference, so it must outlive the dialog.
std::shared_ptr<platform::Dialog> make_view_panel(Session& session) {
  auto dialog = std::make_shared<platform::Dialog>(kViewPanel, "");
  platform::Dialog& d = *dialog;
  d.size = {253, 225};
  add_group(d, "Select What to Display", place(5, 3, 170, 32));
  d.add({.id = kWhatList, .kind = ControlKind::combo_box, .place = place(10, 15, 160, 100)});
  add_edit(d, kRangeFrom, place(182, 15, 32, 14));
  add_edit(d, kRangeTo, place(216, 15, 32, 14));
  add_group(d, "View Angle Ax,Ay,Az", place(5, 38, 243, 32));
  d.add({.id = kDirectionList, .kind = ControlKind::combo_box, .place = place(10, 50, 106, 100)});
  add_edit(d, kAngleX, place(120, 50, 40, 14));
  add_edit(d, kAngleY, place(163, 50, 40, 14));
  add_edit(d, kAngleZ, place(206, 50, 40, 14));
  add_group(d, "Zoom/Pan Options", place(5, 73, 243, 30));
  add_button(d, kZoomWindow, "Zoom Window", place(10, 84, 56, 14));
  add_button(d, kZoomAll, "Zoom All", place(69, 84, 56, 14));
  add_button(d, kZoomFactor, "Zoom Factor", place(128, 84, 56, 14));
  add_button(d, kPanView, "Pan View", place(187, 84, 56, 14));
  add_check(d, kClipPlanes, "Use clip planes", place(10, 110, 70, 10));
  add_label(d, "Xplane1", place(84, 111, 30, 9));
  add_edit(d, kPlane1, place(114, 108, 44, 14));
  add_label(d, "Xplane2", place(162, 111, 30, 9));
  add_edit(d, kPlane2, place(192, 108, 54, 14));
  add_group(d, "Mesh Information", place(5, 126, 118, 72));
  add_button(d, kIdNodes, "ID Nodes", place(10, 138, 56, 14));
  add_check(d, kPropertyDisplay, "Property Display", place(10, 156, 108, 10));
  add_check(d, kPatchNormals, "Patch Normals", place(10, 169, 108, 10));
  add_check(d, kBackCull, "Back Surface Cull", place(10, 182, 108, 10));
  add_group(d, "Step Options", place(127, 126, 121, 72));
  add_check(d, kInSteps, "Draw Path In Steps", place(132, 138, 110, 10));
  add_label(d, "Step Size", place(132, 156, 40, 9));
  add_edit(d, kStepSize, place(172, 153, 34, 14));
  add_button(d, kStepUp, "+", place(209, 153, 16, 14));
  add_button(d, kStepDown, "-", place(228, 153, 16, 14));
  add_button(d, kDraw, "Draw", place(5, 205, 36, 14));
  add_button(d, kNastran, "Nastran ", place(44, 205, 40, 14));
  add_button(d, kAdvanced, "Advanced (OGL) Graphics", place(87, 205, 90, 14));
  add_button(d, kHelp, "Help", place(180, 205, 30, 14));
  d.add({.id = kExit,
         .kind = ControlKind::default_button,
         .caption = "Exit",
         .place = place(213, 205, 35, 14)});
  d.beside_main_window = true;
  d.on_init = [&session](platform::Dialog& dlg) { view_panel_init(session, dlg); };
  d.on_command = [&session](platform::Dialog& dlg, int id, int notification) {
    view_panel_proc(session, dlg, id, notification);
  };
  return dialog;
}

void view_panel_init(Session& session, platform::Dialog& dialog) {
  auto& g = session.graphics;
  auto& v = g.views2d;
  std::vector<std::string> directions;
  for (const char* text : kDirections) directions.push_back(padded(text));
  dialog.set_items(kDirectionList, directions);
  dialog.set_selection(kDirectionList, v.view_direction_choice - 1);
  // Mode 0, so that the stored direction is applied rather than read from the list.
  set_view_angle_fields(session, dialog, 0);
  write_angle_fields(session, dialog);
  if (g.clip_planes_on == 1) {
    dialog.set_text(kPlane1, format_real("(f0.1)", g.clip_x_plane1).value_or("*"));
    dialog.set_text(kPlane2, format_real("(f0.1)", g.clip_x_plane2).value_or("*"));
  }
  dialog.set_checked(kClipPlanes, g.clip_planes_on == 1);
  dialog.set_enabled(kPlane1, g.clip_planes_on == 1);
  dialog.set_enabled(kPlane2, g.clip_planes_on == 1);
  dialog.set_enabled(kNastran, true);
  // The step buttons and the drawing loop expect at least 1, so a session that still holds 0 is
  // corrected before the field shows it.
  v.step_size = std::max(1, v.step_size);
  dialog.set_text(kStepSize, format_int("(I0)", v.step_size).value_or("*"));
  dialog.set_text(kRangeFrom, format_int("(I0)", v.draw_range_from).value_or("*"));
  dialog.set_text(kRangeTo, format_int("(I0)", v.draw_range_to).value_or("*"));
  std::vector<std::string> items;
  // One combo box serves two lists: hidden styles, stored from 1 and hence shown with - 1, or
  // payout displays, stored from 0.
  if (session.program.display_mode == kMeshView) {
    for (const int m : kHiddenChoices) items.push_back(get_message_utf8(session, m));
    dialog.set_items(kWhatList, items);
    dialog.set_selection(kWhatList, session.program.view_2d.hidden_style - 1);
  } else {
    for (const int m : kPayoutChoices) items.push_back(get_message_utf8(session, m));
    dialog.set_items(kWhatList, items);
    dialog.set_selection(kWhatList, v.payout_display_choice);
  }
  session.program.view_2d.view_hold = 0;
  // Must come last: it reads back the fields filled above, and while they are empty it would
  // replace the stored ranges and angles.
  common_tail(session, dialog, true);
}

// Cases that return have run common_tail themselves or do not want it, as after closing, when the
// panel is given up. Cases that break share the tail at the end, which does not repaint.
void view_panel_proc(Session& session, platform::Dialog& dialog, int id, int notification) {
  auto& g = session.graphics;
  auto& v = g.views2d;
  switch (id) {
    case kExit:
    case kClose:
    case kAdvanced:
      close_panel(session, dialog, id);
      return;
    case kHelp:
      show_help_topic(session, kHelpTopic);
      return;
    case kNastran:
      nastran_bdf_export(session, 1);
      return;
    case kStepUp:
    case kStepDown:
      step_size_button(session, dialog, id);
      break;
    case kStepSize:
      step_size_typed(session, dialog);
      break;
    case kZoomWindow:
    case kPanView:
      pick_command(session, dialog, id);
      return;
    case kZoomAll:
      session.program.view_2d.view_hold = 0;
      common_tail(session, dialog, true);
      return;
    case kZoomFactor:
      zoom_factor(session, dialog);
      return;
    case kDraw:
      // Lets the drawing ask for the band width again after the user has declined it.
      v.band_width_declined = 0;
      common_tail(session, dialog, true);
      return;
    case kIdNodes:
      identify_nodes(session, dialog);
      return;
    case kPatchNormals:
    case kBackCull:
    case kInSteps:
    case kPropertyDisplay:
    case kClipPlanes:
      check_box(session, dialog, id);
      return;
    case kWhatList:
      // A combo box sends other notifications too, and those must not be taken for a choice.
      if (notification != platform::notify::selection_changed) return;
      if (session.program.display_mode == kMeshView) {
        session.program.view_2d.hidden_style = dialog.selection(kWhatList) + 1;
        v.band_width_declined = 0;
      } else {
        v.payout_display_choice = dialog.selection(kWhatList);
      }
      break;
    case kDirectionList:
      if (notification != platform::notify::selection_changed) return;
      set_view_angle_fields(session, dialog, 1);
      // A window chosen for the old direction is not held for the new one, and this choice
      // repaints at once, unlike one in the display list.
      session.program.view_2d.view_hold = 0;
      common_tail(session, dialog, true);
      return;
    case kRangeFrom:
    case kRangeTo:
      break;
    // Edits in the angle and clip plane fields arrive here and do nothing by themselves; the next
    // common_tail picks them up.
    default:
      return;
  }
  common_tail(session, dialog, false);
}

void open_view_panel(Session& session) {
  auto& v = session.graphics.views2d;
  // One panel at a time: a second call leaves the open one as it is.
  if (v.view_panel_window) return;
  v.view_panel_window = make_view_panel(session);
  const auto& at = v.view_panel_position;
  // (0, 0) stands for no saved position, and the panel then opens beside the main window.
  // Otherwise the saved corner is used, with a nominal size of 1 by 1.
  if (at[0] != 0 || at[1] != 0) {
    v.view_panel_window->placement = {at[0], at[1], at[0] + 1, at[1] + 1};
    v.view_panel_window->beside_main_window = false;
  }
  session.host.dialogs().open_modeless(v.view_panel_window);
}

void close_view_panel(Session& session) {
  // Copied, not referenced: close_panel resets the session's pointer, and this copy keeps the
  // dialog alive until the call returns. Passing kExit avoids the step to the 3D window.
  const auto panel = session.graphics.views2d.view_panel_window;
  if (panel) close_panel(session, *panel, kExit);
}

// Brings a click in the main window back as the command that asked for it. If the panel has gone
// in the meantime, the request is cleared so that further clicks are not held for it.
void patch_view_command(Session& session, int command, int, int) {
  const auto panel = session.graphics.views2d.view_panel_window;
  if (!panel) {
    session.program.window.pick_request = clear_pick_request();
    return;
  }
  view_panel_proc(session, *panel, command, platform::notify::clicked);
}

}  // namespace wyndra
