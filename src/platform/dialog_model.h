#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/geometry.h"
#include "platform/menu_model.h"

namespace wyndra::platform {

// Notification codes a dialog's command handler receives with a control id.
namespace notify {
inline constexpr int clicked = 0;            // button pressed, box toggled, list-view row clicked
inline constexpr int selection_changed = 1;  // the user changed a list or combo selection
inline constexpr int double_clicked = 2;     // list entry double-clicked
inline constexpr int text_changed = 0x300;   // edit text changed by the user
inline constexpr int position_changed =
    0x400;                                 // track bar moved by keys or a click beside the thumb
inline constexpr int thumb_moved = 0x401;  // track bar thumb dragged or released
}  // namespace notify

// Standard ids of the buttons that end a dialog.
inline constexpr int id_ok = 1;
inline constexpr int id_cancel = 2;
inline constexpr int id_yes = 6;
inline constexpr int id_no = 7;

enum class ControlKind {
  label,
  edit,
  multiline_edit,
  button,
  default_button,
  check_box,
  radio_button,
  list_box,
  combo_box,
  group_box,
  track_bar,
  list_view,
  up_down,       // arrows with no buddy: range and position; a click moves the position by one
  progress_bar,  // range and position, shown only
};

// A control's place from the x, y, width and height of a dialog template.
inline Rect place(int x, int y, int width, int height) {
  return {x, y, x + width, y + height};
}

// One control of a dialog. Texts are UTF-8. The place is in dialog units; a
// control with an empty place is laid out by the host in table order.
struct Control {
  int id = 0;
  ControlKind kind = ControlKind::label;
  std::string caption;               // label, button or group caption
  std::string text;                  // edit contents
  std::vector<std::string> items;    // list, combo and list-view rows
  std::vector<std::string> columns;  // list-view column captions
  std::vector<int> column_widths;    // list-view column widths in dialog units (0: the host's)
  int selection = -1;                // list, combo: selected row, -1 none
  bool checked = false;              // check box, radio button
  int range_min = 0;                 // track bar, up-down arrows
  int range_max = 100;
  int position = 0;
  bool enabled = true;
  bool visible = true;
  bool read_only = false;  // edit: shown as usual but not typed into (a result)
  // Label, list: a fixed-pitch font, for lines of text set in columns.
  bool fixed_pitch = false;
  // Button: drawn with this picture ("play", "step_forward", "step_back",
  // "view_left", "view_top", "view_right", "view_side", "view_reset"); the
  // caption is then its tool tip. A track bar placed taller than wide stands
  // upright, its minimum at the top.
  std::string icon;
  Rect place;
};

// The font a dialog template names; an empty face is the host's dialog font.
// A fixed-pitch face asks for a fixed-pitch font, so that columns of text line
// up under their heads.
struct DialogFont {
  std::string face;
  int points = 0;
};

// A dialog as a model: a numbered table of controls, an init handler and a
// command handler that receives (control id, notification) like a dialog
// procedure. Hosts lay the controls out and report user actions through
// user_*; the handlers change controls through the setters, which tell the
// host through on_changed.
class Dialog {
 public:
  using InitHandler = std::function<void(Dialog&)>;
  using CommandHandler = std::function<void(Dialog&, int id, int notification)>;

  Dialog(int number, std::string title);

  int number() const { return number_; }
  const std::string& title() const { return title_; }
  void set_title(std::string title);

  Control& add(Control control);
  std::vector<Control>& controls() { return controls_; }
  const std::vector<Control>& controls() const { return controls_; }
  Control* find(int id);
  const Control* find(int id) const;
  // The control with this id; an unknown id is a programming error.
  Control& at(int id);
  const Control& at(int id) const;

  // Handler-side access.
  const std::string& text(int id) const { return at(id).text; }
  void set_text(int id, std::string text);
  void set_caption(int id, std::string caption);
  bool checked(int id) const { return at(id).checked; }
  void set_checked(int id, bool checked);
  int selection(int id) const { return at(id).selection; }
  void set_selection(int id, int row);
  void set_items(int id, std::vector<std::string> items);
  void set_position(int id, int position);
  void set_enabled(int id, bool enabled);
  void set_visible(int id, bool visible);

  InitHandler on_init;
  CommandHandler on_command;
  // Called by the setters above so the host can refresh the widget.
  std::function<void(int id)> on_changed;
  // Called when the dialog ends, so a host can close a modeless window.
  std::function<void()> on_end;

  // Ends the dialog with a result (EndDialog / DestroyWindow).
  void end(int result);
  bool ended() const { return ended_; }
  int result() const { return result_; }

  // Host-side: run the init handler; deliver a user action. The user_* calls
  // store the new value without calling on_changed, then call the handler.
  void initialise();
  void command(int id, int notification);
  void user_set_text(int id, std::string text);
  void user_click(int id);
  void user_check(int id, bool checked);
  void user_select(int id, int row);
  // A mouse click on a row of a list box or list view (-1: below the rows):
  // the selection change, if any, then for a list view the click itself.
  void user_click_row(int id, int row);
  // A double click on a row: the click, then the double click.
  void user_double_click_row(int id, int row);
  void user_move(int id, int position);
  // The thumb of a track bar dragged to the position (and released there).
  void user_drag(int id, int position);
  // A command of the dialog's menu bar (an unknown or greyed item does nothing).
  void user_menu(int command);

  // The dialog's own menu bar; its items reach the command handler with
  // their command id, as a dialog's menu does.
  MenuBar menu;
  // The position the user left the dialog at, for hosts that remember it.
  Rect placement;
  // The template's font and size (dialog units; 0 lets the controls decide).
  DialogFont font;
  Size size;
  // A dialog that works on what the main window draws: the host opens it
  // beside the main window, where it hides none of the drawing, when the
  // screen has room on either side.
  bool beside_main_window = false;
  // A dialog that controls the 3D window: owned by it, so that it stays
  // above that window and closes with it.
  bool owned_by_3d_window = false;
  // The host opens it beside the 3D window, where it hides none of the
  // scene, when the screen has room on either side; at its placement when
  // not.
  bool beside_3d_window = false;

 private:
  void changed(int id);

  int number_;
  std::string title_;
  std::vector<Control> controls_;
  bool ended_ = false;
  int result_ = 0;
};

// The icon of a message box.
enum class BoxIcon { none, information, warning, error };

// Running dialogs: modal ones return their result; modeless ones stay open
// beside the main window until they end themselves.
class DialogHost {
 public:
  virtual ~DialogHost() = default;
  virtual int run_modal(Dialog& dialog) = 0;
  virtual void open_modeless(std::shared_ptr<Dialog> dialog) = 0;
  // A message box with OK: text, caption and icon (most are warning boxes).
  virtual void message_box(const std::string& text, const std::string& caption,
                           BoxIcon icon = BoxIcon::warning) = 0;

  // A modeless dialog's handlers run from the host's event loop, outside any
  // command: what one throws closes that dialog and comes here, for the
  // program to report as its dispatcher reports a failed command.
  std::function<void(const Dialog&, std::exception_ptr)> on_dialog_failure;
};

}  // namespace wyndra::platform
