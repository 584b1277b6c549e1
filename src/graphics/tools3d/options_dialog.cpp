// The 3D Graphics Options dialog: the control panel of the 3D window. It
// switches the display lists, turns the view, drives the simulation through
// the playback state and runs the 3D tools from its menu; it never paints
// the 3D window itself, it asks for a paint.

#include "graphics/tools3d/options_dialog.h"

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <string>

#include "base/catalogue.h"
#include "base/help_topics.h"
#include "base/question_dialog.h"
#include "base/rounding.h"
#include "base/select_file.h"
#include "base/session.h"
#include "base/text_output.h"
#include "base/value_dialog.h"
#include "graphics/gl/frame_capture.h"
#include "graphics/gl/gl_window.h"
#include "graphics/gl/payout_head.h"
#include "graphics/gl/scene_build.h"
#include "graphics/gl/scene_lists.h"
#include "graphics/graphics_commands.h"
#include "graphics/tools3d/tools3d.h"
#include "mandrel/mandrel_commands.h"
#include "post/machine_type_menu.h"

namespace wyndra {
namespace {

using platform::ControlKind;
using platform::place;
namespace id = options_id;

// The ids are not consecutive: entries 1 to 9 are 1352 plus the entry, but 1362 is skipped, so
// entry 10 has 1363. They have to be looked up here, not computed.
constexpr std::array<int, kListBoxCount> kListBoxIds = {1353, 1354, 1355, 1356, 1357, 1358, 1359,
                                                        1360, 1361, 1363, 1364, 1365, 1366, 1367};
constexpr int kHelpTopic = 35;
constexpr int kDelayMessage = 696;
constexpr int kMaxDelayMs = 2000;
constexpr int kMachineTypeAtOpening = 4;  // list index of machine type 4
constexpr double kDegreesPerRadian = 57.29577951;
constexpr int kProgressStep = 5;

void add_button(platform::Dialog& d, int id, const char* caption, const char* icon,
                platform::Rect at) {
  d.add({.id = id, .kind = ControlKind::button, .caption = caption, .icon = icon, .place = at});
}

// Turns the view to a fixed direction: the identity, then the turn.
void fixed_view(Session& session, double angle, double x, double y) {
  // The matrix calls act on the current GL context; when it cannot be made current the view stays
  // as it was and no paint is asked for.
  if (!gl_make_current(session)) return;
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  // The top view passes angle 0 with the axis (0, 0, 0), which gives no direction to turn about,
  // so the identity is left as it is.
  if (angle != 0) glRotated(angle, x, y, 0);
  gl_post_paint(session);
}

void wireframe(Session& session, bool on) {
  if (!gl_make_current(session)) return;
  if (on) {
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    // Drawn as lines, a surface hides nothing behind it; culling the faces turned away keeps the
    // edges of the far side from showing through.
    glCullFace(GL_BACK);
    glEnable(GL_CULL_FACE);
  } else {
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glDisable(GL_CULL_FACE);
  }
}

// The init fills the list from kMachineTypeMenu in order, so the row indexes the table directly.
// With no row selected, or a row past the table, the result is 0.
int selected_machine_type(const platform::Dialog& dialog) {
  const int row = dialog.selection(id::machine_list);
  if (row < 0 || row >= static_cast<int>(kMachineTypeMenu.size())) return 0;
  return kMachineTypeMenu[static_cast<std::size_t>(row)].machine_type;
}

// Serves three buttons: direction 0 is Play, 1 a step forward and -1 a step back. It sets the
// playback state and asks for a paint; nothing is drawn or advanced here.
void play(Session& session, platform::Dialog& dialog, int direction) {
  PlaybackState& playback = session.graphics.gl3d.playback;
  playback.playback_mode = 3;
  playback.playback_direction = direction;
  if (direction == 0) text_window_write(session, "IPP=" + int_to_text(playback.sim_machine_type));
  // Read from the list on each press: the init preselects a row without storing its type in the
  // playback state, so a user who never touches the list still gets that type.
  playback.sim_machine_type = selected_machine_type(dialog);
  // The keys that pause and stop the playback go to the 3D window: Play,
  // clicked here, hands it the keyboard. A step leaves it with the dialog.
  if (direction == 0 && gl_window_open(session)) session.host.gl_window().take_focus();
  gl_post_paint(session);
}

// The plane inclination of machine type 12, degrees: within (-45, 45];
// a value outside is put at the limit and asked again.
double plane_inclination(Session& session) {
  // The number offered in the question, and the result if the question ends with a nonzero status:
  // 0 at first, then the limit put in for a refused entry. An entry of 60 is asked again with 45
  // shown.
  double shown = 0;
  for (;;) {
    double value = shown;
    int status = 0;
    ask_value(session, 0, 131, 0, 1, value, status, 0);
    if (status != 0) return shown;
    if (value > -45 && value <= 45) return value;
    shown = value <= -45 ? -45 : 45;
  }
}

// The transform angle of the 6 axis types, degrees: within (19.9, 90]; any
// other value asks again with the type's default.
double six_axis_angle(Session& session, double default_angle) {
  for (;;) {
    // Set afresh in each round, so a refused entry is not offered again: for type 7, entering 15
    // brings the question back with 45.
    double value = default_angle;
    int status = 0;
    ask_value(session, 0, 132, 0, 1, value, status, 0);
    if (status != 0) return default_angle;
    if (value > 19.9 && value <= 90) return value;
  }
}

void machine_type_chosen(Session& session, platform::Dialog& dialog) {
  PlaybackState& playback = session.graphics.gl3d.playback;
  playback.sim_machine_type = selected_machine_type(dialog);
  // Cleared before the questions, so that the angle of the former type does not stay for a type
  // that asks nothing.
  playback.sim_transform_angle = 0;
  double degrees = 0;
  if (playback.sim_machine_type == 12)
    degrees = plane_inclination(session);
  else if (playback.sim_machine_type == 6 || playback.sim_machine_type == 7)
    degrees = six_axis_angle(session, playback.sim_machine_type == 6 ? 90.0 : 45.0);
  // The questions work in degrees, the playback state in radians: 90 becomes about 1.5708 and 45
  // about 0.7854.
  playback.sim_transform_angle = degrees / kDegreesPerRadian;
}

void write_delay(Session& session) {
  console_write_msg(session, kDelayMessage);
  text_window_write(session, int_to_text(session.graphics.gl3d.playback.playback_delay_ms));
}

void set_delay(Session& session) {
  int& delay = session.graphics.gl3d.playback.playback_delay_ms;
  double value = delay;
  int status = 0;
  ask_value(session, 1, kDelayMessage, 0, 1, value, status, 0);
  // Rounded to a whole number first, then held to 0 to 2000: 2500 gives 2000 and -3 gives 0. On a
  // nonzero status the old delay stays, and it is still written out below.
  if (status == 0) delay = std::clamp(nint(value), 0, kMaxDelayMs);
  write_delay(session);
}

void capture_window(Session& session) {
  auto& frame = session.graphics.gl3d.frame;
  frame.frame_capture_on = capture_buffer_alloc(session, 1);
  write_delay(session);
}

// Saves the shown flags of the entries in use, runs the rebuild, and gives
// every entry in use its saved flag: a replaced list keeps its visibility,
// an added one is hidden until its box is ticked.
template <class Rebuild>
void keeping_visibility(Session& session, Rebuild rebuild) {
  auto& registry = session.graphics.gl3d.registry;
  // Registry entries count from 1, hence the extra place. The zeros matter: an entry the rebuild
  // adds has no saved flag, so it reads 0 and starts hidden.
  std::array<int, kRegistryCapacity + 1> saved{};
  for (int i = 1; i < registry.next_free; ++i)
    saved[static_cast<std::size_t>(i)] = registry.entries[static_cast<std::size_t>(i)].shown;
  // next_free may grow in here, and the second loop reads it again. With 6 before and 8 after,
  // entries 1 to 5 get their flags back and 6 and 7 get 0. Flags go back by index, so the rebuild
  // must leave existing entries in their places.
  rebuild();
  for (int i = 1; i < registry.next_free; ++i)
    registry.entries[static_cast<std::size_t>(i)].shown = saved[static_cast<std::size_t>(i)];
  refresh_list_check_boxes(session);
}

void choose_static_scene(Session& session) {
  std::string& name = session.mandrel.scene_stl_file;
  std::string chosen = name;
  int length = static_cast<int>(chosen.size());
  int status = 0;
  select_file(session, 38, 1, chosen, 128, length, ".stl", 1, status);
  if (status != 0) return;
  // Stored before the rebuild: stl_import is handed no name, just the session.
  name = chosen;
  keeping_visibility(session, [&] {
    int import_status = 0;
    stl_import(session, 0, import_status);
  });
}

void menu_command(Session& session, int command) {
  switch (command) {
    case id::delete_movie_frames:
      delete_movie_frames(session);
      break;
    case id::make_movie: {
      const auto dialog = make_movie_dialog(session);
      session.host.dialogs().run_modal(*dialog);
      break;
    }
    case id::list_selected:
      console_write_msg(session, 708);
      text_window_write(session, int_to_text(session.graphics.gl3d.tools.selected_point_count));
      if (session.graphics.gl3d.tools.selected_point_count > 0) list_selected_points(session);
      break;
    case id::adjust_points:
      adjust_payout_points_command(session);
      break;
    case id::head_clash: {
      int answer = 0;
      ask_yes_no(session, 711, answer, 0);
      if (answer == 1) head_clash_check(session);
      break;
    }
    // The check can add the Payout Intersections list and replace the selected points, so the
    // boxes are refreshed and the points listed afterwards. It asks its own question first; when
    // that is declined these two calls still run, on the earlier selection.
    case id::self_intersection:
      self_intersection_check(session);
      refresh_list_check_boxes(session);
      list_selected_points(session);
      break;
    case id::range_selection:
      payout_range_selection(session);
      break;
    case id::payout_head:
      keeping_visibility(session, [&] { payout_head_lists(session, 0); });
      break;
    case id::static_scene:
      choose_static_scene(session);
      break;
    case id::apply_adjustments: {
      // The status is not looked at here, since apply_pay_adjustments writes a message to the text
      // window for each of its failures.
      int status = 0;
      apply_pay_adjustments(session, status);
      break;
    }
    case id::cloud_points:
      import_cloud_points_command(session);
      break;
    default:
      break;
  }
}

// The ids come back through the dialog's command callback and end in menu_command, so a new item
// needs a case there; without one its click is ignored.
void add_menu(platform::Dialog& d) {
  platform::MenuItem& options = d.menu.add_popup("Options");
  append_item(options, id::delete_movie_frames, "Delete movie bmp files");
  append_item(options, id::make_movie, "Make avi movie");
  append_separator(options);
  append_item(options, id::list_selected, "List Selected Points");
  append_item(options, id::adjust_points, "Adjust Payout Points");
  append_item(options, id::apply_adjustments, "Apply Adjusment to PAY file");
  append_separator(options);
  append_item(options, id::head_clash, "Calculate Head Clash Points");
  append_item(options, id::self_intersection, "Calculate Self Intersection");
  append_separator(options);
  append_item(options, id::range_selection, "Payout Range Selection");
  append_item(options, id::payout_head, "Select / Change Payout Head");
  append_item(options, id::static_scene, "Select / Change Static Scene STL");
  append_item(options, id::cloud_points, "Import Cloud Points (.csv)");
}

}  // namespace

int list_check_box_id(int entry) {
  if (entry < 1 || entry > kListBoxCount) return 0;
  return kListBoxIds[static_cast<std::size_t>(entry - 1)];
}

std::shared_ptr<platform::Dialog> make_graphics_options_dialog(Session& session) {
  auto dialog = std::make_shared<platform::Dialog>(kGraphicsOptionsDialog, "3D Graphics Options");
  platform::Dialog& d = *dialog;
  d.size = {214, 246};
  for (int i = 1; i <= kListBoxCount; ++i)
    d.add({.id = list_check_box_id(i),
           .kind = ControlKind::check_box,
           .caption = "tbc",
           .place = place(7, 7 + 12 * (i - 1), 96, 10)});
  const char* names[] = {"Mandrel", "Pay Path 3D Line", "Pay Point Markers",
                         "Pay to Fib Point Lines", "Fib Point Markers"};
  for (int i = 0; i < 5; ++i) d.at(list_check_box_id(i + 1)).caption = names[i];
  d.add({.id = id::redraw,
         .kind = ControlKind::button,
         .caption = "ReDraw",
         .place = place(108, 7, 72, 14)});
  add_button(d, id::step_back, "StpB", "step_back", place(108, 27, 20, 20));
  add_button(d, id::play, "Play", "play", place(132, 25, 24, 24));
  add_button(d, id::step_forward, "StpF", "step_forward", place(160, 27, 20, 20));
  add_button(d, id::view_left, "Left", "view_left", place(108, 55, 22, 22));
  add_button(d, id::view_top, "Top", "view_top", place(133, 55, 22, 22));
  add_button(d, id::view_right, "Right", "view_right", place(158, 55, 22, 22));
  add_button(d, id::view_side, "Side", "view_side", place(108, 80, 22, 22));
  add_button(d, id::view_reset, "Reset", "view_reset", place(133, 80, 26, 26));
  d.add({.id = id::wireframe,
         .kind = ControlKind::check_box,
         .caption = "Wireframe",
         .place = place(108, 111, 72, 10)});
  d.add({.id = id::slot_field,
         .kind = ControlKind::edit,
         .read_only = true,
         .place = place(108, 126, 72, 12)});
  d.add({.id = id::capture,
         .kind = ControlKind::button,
         .caption = "Capture Win",
         .place = place(108, 143, 72, 14)});
  d.add({.id = id::set_delay,
         .kind = ControlKind::button,
         .caption = "Set Delay mS",
         .place = place(108, 161, 72, 14)});
  d.add({.id = id::slot_trackbar,
         .kind = ControlKind::track_bar,
         .range_min = 0,
         .range_max = 0,
         .place = place(186, 7, 20, 168)});
  d.add({.id = id::machine_list, .kind = ControlKind::combo_box, .place = place(7, 183, 199, 120)});
  d.add({.id = 0,
         .kind = ControlKind::label,
         .caption = "Datum Value (XDAT)",
         .place = place(7, 203, 80, 10)});
  d.add({.id = id::datum_field, .kind = ControlKind::edit, .place = place(90, 201, 60, 12)});
  d.add({.id = id::stop_note,
         .kind = ControlKind::label,
         .caption = "Key 'Z' to Stop",
         .place = place(7, 220, 80, 10)});
  d.add({.id = id::help,
         .kind = ControlKind::button,
         .caption = "Help",
         .place = place(156, 218, 50, 14)});
  // Along the bottom edge, the full width of the dialog.
  d.add({.id = id::progress_bar,
         .kind = ControlKind::progress_bar,
         .range_min = 0,
         .range_max = 100,
         .place = place(0, 238, 214, 8)});
  add_menu(d);
  const auto& at = session.graphics.gl3d.window.options_dialog_position;
  d.placement = {at[0], at[1], at[0] + 1, at[1] + 1};
  d.owned_by_3d_window = true;
  // Until the user has left it somewhere, it opens beside the 3D window,
  // over none of the scene, where the screen has room.
  d.beside_3d_window = !session.graphics.gl3d.window.options_dialog_left;
  // The callbacks hold the session by reference, so it must outlive the dialog. They get the
  // dialog as an argument; capturing the shared pointer instead would make the dialog own itself
  // and never be freed.
  d.on_init = [&session](platform::Dialog& dlg) { graphics_options_dialog_init(session, dlg); };
  d.on_command = [&session](platform::Dialog& dlg, int control, int notification) {
    graphics_options_dialog_proc(session, dlg, control, notification);
  };
  return dialog;
}

void graphics_options_dialog_init(Session& session, platform::Dialog& d) {
  auto& gl3d = session.graphics.gl3d;
  d.set_position(id::progress_bar, 0);
  refresh_list_check_boxes(session);

  std::vector<std::string> types;
  for (const MachineTypeMenuRow& row : kMachineTypeMenu)
    types.push_back(get_message_utf8(session, row.caption_message));
  d.set_items(id::machine_list, std::move(types));
  d.set_caption(id::set_delay, get_message_utf8(session, kDelayMessage));
  d.set_selection(id::machine_list, kMachineTypeAtOpening);
  gl3d.playback.sim_transform_angle = 0;

  std::string datum = real_to_cstring(session.mandrel.XDAT, "(F0.3)");
  // The text may carry a closing NUL as its last character; it is dropped so that it does not
  // reach the edit field.
  if (!datum.empty() && datum.back() == '\0') datum.pop_back();
  d.set_text(id::datum_field, datum);
  d.set_enabled(id::datum_field, false);

  if (gl_make_current(session)) glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);

  PlaybackState& playback = gl3d.playback;
  const CircuitSlots c = last_circuit(session);
  if (c.count > 0) {
    // Payout points sit in every second slot, each after its fibre point. A circuit with first 1
    // and count 10 plays from 2 to 10, and the step of 2 set below visits 2, 4, 6, 8 and 10.
    playback.playback_first = c.first + 1;
    playback.playback_last = c.first + c.count - 1;
  } else {
    playback.playback_first = 0;
    playback.playback_last = 0;
  }
  playback.playback_slot = playback.playback_first;
  playback.playback_step = 2;
  playback.playback_direction = 0;
  d.set_text(id::slot_field, int_to_text(playback.playback_slot));

  if (gl3d.frame.frame_list != 0 && gl_make_current(session))
    glDeleteLists(gl3d.frame.frame_list, 1);
  // 0 stands for no list, and clearing the name keeps a deleted list from being deleted again at
  // the next opening.
  gl3d.frame.frame_list = 0;

  platform::Control& bar = d.at(id::slot_trackbar);
  bar.range_min = playback.playback_first;
  // A circuit of a single slot has its last playback slot below its first: first 1 and count 1
  // give 2 and 1. The maximum then makes the range 2 to 2 rather than reversed.
  bar.range_max = std::max(playback.playback_first, playback.playback_last);
  d.set_position(id::slot_trackbar, playback.playback_slot);

  Tools3dState& tools = gl3d.tools;
  // Pending moves do not survive a reopening: the count goes to 0 and the mark is cleared in all
  // records, not just the ones that were counted.
  tools.selected_point_count = 0;
  for (SelectedPoint& p : tools.selected_points) p.adjusted = 0;
}

// Sorts a notification by control: the track bar and the machine list have kinds of their own, and
// everything after them, menu commands included, answers to a click alone. A click is tried as a
// list box, then as a button, and last as a menu command.
void graphics_options_dialog_proc(Session& session, platform::Dialog& d, int control,
                                  int notification) {
  auto& gl3d = session.graphics.gl3d;
  if (control == id::slot_trackbar) {
    if (notification != platform::notify::thumb_moved) return;
    gl3d.playback.playback_slot = d.at(id::slot_trackbar).position;
    d.set_text(id::slot_field, int_to_text(gl3d.playback.playback_slot));
    return;
  }
  if (control == id::machine_list) {
    if (notification == platform::notify::selection_changed) machine_type_chosen(session, d);
    return;
  }
  if (notification != platform::notify::clicked) return;
  for (int i = 1; i <= kListBoxCount; ++i)
    if (control == list_check_box_id(i)) {
      if (i < gl3d.registry.next_free)
        gl3d.registry.entries[static_cast<std::size_t>(i)].shown = d.checked(control) ? 1 : 0;
      return;
    }
  switch (control) {
    case id::wireframe:
      wireframe(session, d.checked(id::wireframe));
      break;
    case id::view_top:
      fixed_view(session, 0, 0, 0);
      break;
    // A turn of 90 about y brings the scene's z axis along +x of the view; the right view, with
    // -90, brings it along -x.
    case id::view_left:
      fixed_view(session, 90, 0, 1);
      break;
    case id::view_right:
      fixed_view(session, -90, 0, 1);
      break;
    case id::view_side:
      fixed_view(session, -90, 1, 0);
      break;
    case id::view_reset:
      // Zoom and pan are reset before gl_projection_setup, which is passed only the session, and
      // fixed_view comes last because it asks for the paint.
      gl3d.window.view_zoom = 1;
      gl3d.window.view_pan = {0, 0};
      gl_projection_setup(session);
      fixed_view(session, 0, 0, 0);
      break;
    case id::redraw:
      gl_post_paint(session);
      break;
    case id::play:
      play(session, d, 0);
      break;
    case id::step_forward:
      play(session, d, 1);
      break;
    case id::step_back:
      play(session, d, -1);
      break;
    case id::capture:
      capture_window(session);
      break;
    case id::set_delay:
      set_delay(session);
      break;
    case id::help:
      show_help_topic(session, kHelpTopic);
      break;
    // Cancelling this dialog destroys the 3D window; it does not just put the control panel away.
    case platform::id_cancel:
      gl_window_destroy(session);
      break;
    default:
      menu_command(session, control);
      break;
  }
}

void refresh_list_check_boxes(Session& session) {
  const auto dialog = session.graphics.gl3d.window.options_dialog;
  if (!dialog) return;
  const DisplayListRegistry& registry = session.graphics.gl3d.registry;
  for (int i = 1; i <= kListBoxCount; ++i) dialog->set_visible(list_check_box_id(i), false);
  for (int i = 1; i < registry.next_free && i <= kListBoxCount; ++i) {
    const DisplayListEntry& e = registry.entries[static_cast<std::size_t>(i)];
    const int box = list_check_box_id(i);
    std::string name = e.name;
    // Drops the blanks at the end. For a name of blanks only, the search gives npos, and npos + 1
    // wraps to 0, so the whole text is erased.
    name.erase(name.find_last_not_of(' ') + 1);
    dialog->set_caption(box, name);
    dialog->set_enabled(box, e.list > 0);
    dialog->set_checked(box, e.shown != 0);
    dialog->set_visible(box, true);
  }
}

void options_progress_reset(Session& session) {
  if (const auto dialog = session.graphics.gl3d.window.options_dialog)
    dialog->set_position(id::progress_bar, 0);
}

void options_progress_step(Session& session) {
  if (const auto dialog = session.graphics.gl3d.window.options_dialog) {
    // A bar at its end starts again, as a stepped Windows progress bar does.
    int next = dialog->at(id::progress_bar).position + kProgressStep;
    // From 95 the bar goes to 100 and stays there until the next step, whose 105 becomes 0.
    if (next > 100) next = 0;
    dialog->set_position(id::progress_bar, next);
  }
}

void open_graphics_options_dialog(Session& session) {
  auto& window = session.graphics.gl3d.window;
  if (window.options_dialog) return;
  // Stored before the dialog is opened: the init refreshes the check boxes, and
  // refresh_list_check_boxes finds the dialog only through this pointer.
  window.options_dialog = make_graphics_options_dialog(session);
  session.host.dialogs().open_modeless(window.options_dialog);
}

}  // namespace wyndra
