/*
 * Holds a dialog's controls and passes changes two ways. The set_* methods serve the handlers:
 * they store a value and tell the host through on_changed. The user_* methods serve the host: they
 * store what the user did and pass it to the command handler without on_changed, so a widget is
 * not refreshed with its own input. Once end has run, command delivers nothing more.
 */
#include "platform/dialog_model.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace wyndra::platform {

Dialog::Dialog(int number, std::string title) : number_(number), title_(std::move(title)) {}

// The title belongs to no control, so the change is reported with id 0.
void Dialog::set_title(std::string title) {
  title_ = std::move(title);
  changed(0);
}

// The reference points into a vector, so a later add may invalidate it. Ids are not checked for
// duplicates; find returns the first match.
Control& Dialog::add(Control control) {
  controls_.push_back(std::move(control));
  return controls_.back();
}

Control* Dialog::find(int id) {
  for (auto& c : controls_)
    if (c.id == id) return &c;
  return nullptr;
}

const Control* Dialog::find(int id) const {
  for (const auto& c : controls_)
    if (c.id == id) return &c;
  return nullptr;
}

Control& Dialog::at(int id) {
  if (Control* c = find(id)) return *c;
  throw std::out_of_range("dialog " + std::to_string(number_) + " has no control " +
                          std::to_string(id));
}

// Shares the lookup and the exception of the other overload, which changes nothing, so casting
// const away does no harm.
const Control& Dialog::at(int id) const {
  return const_cast<Dialog*>(this)->at(id);
}

void Dialog::changed(int id) {
  if (on_changed) on_changed(id);
}

void Dialog::set_text(int id, std::string text) {
  at(id).text = std::move(text);
  changed(id);
}

void Dialog::set_caption(int id, std::string caption) {
  at(id).caption = std::move(caption);
  changed(id);
}

void Dialog::set_checked(int id, bool checked) {
  at(id).checked = checked;
  changed(id);
}

void Dialog::set_selection(int id, int row) {
  Control& c = at(id);
  c.selection = (row >= 0 && row < static_cast<int>(c.items.size())) ? row : -1;
  changed(id);
}

// The selection is kept by row number, not by text: with three new items, row 1 stays selected
// whatever it now says, while row 4 becomes -1.
void Dialog::set_items(int id, std::vector<std::string> items) {
  Control& c = at(id);
  c.items = std::move(items);
  if (c.selection >= static_cast<int>(c.items.size())) c.selection = -1;
  changed(id);
}

// The clamp needs range_min <= range_max, so set the range before the position.
void Dialog::set_position(int id, int position) {
  Control& c = at(id);
  c.position = std::clamp(position, c.range_min, c.range_max);
  changed(id);
}

void Dialog::set_enabled(int id, bool enabled) {
  at(id).enabled = enabled;
  changed(id);
}

void Dialog::set_visible(int id, bool visible) {
  at(id).visible = visible;
  changed(id);
}

// The first result wins. ended_ is set before on_end runs, so a call back into end from there
// returns at once.
void Dialog::end(int result) {
  if (ended_) return;
  ended_ = true;
  result_ = result;
  if (on_end) on_end();
}

void Dialog::initialise() {
  if (on_init) on_init(*this);
}

void Dialog::command(int id, int notification) {
  if (ended_) return;
  if (on_command) on_command(*this, id, notification);
}

void Dialog::user_set_text(int id, std::string text) {
  at(id).text = std::move(text);
  command(id, notify::text_changed);
}

// A click toggles a check box, but a radio button that is already on stays on. The value is stored
// first, so the handler reads the new state.
void Dialog::user_click(int id) {
  Control& c = at(id);
  if (!c.enabled) return;
  if (c.kind == ControlKind::check_box) c.checked = !c.checked;
  if (c.kind == ControlKind::radio_button) c.checked = true;
  command(id, notify::clicked);
}

// A state equal to the stored one is dropped, so the handler hears only of real changes.
void Dialog::user_check(int id, bool checked) {
  Control& c = at(id);
  if (!c.enabled || c.checked == checked) return;
  c.checked = checked;
  command(id, notify::clicked);
}

// Unlike user_click_row, this notifies even when the row is the one already selected.
void Dialog::user_select(int id, int row) {
  Control& c = at(id);
  if (!c.enabled) return;
  c.selection = (row >= 0 && row < static_cast<int>(c.items.size())) ? row : -1;
  command(id, notify::selection_changed);
}

// With row 1 selected, a click below the rows leaves a list box at 1 and sends nothing; a list
// view goes to -1 and sends selection_changed, then clicked.
void Dialog::user_click_row(int id, int row) {
  Control& c = at(id);
  if (!c.enabled) return;
  const int picked = (row >= 0 && row < static_cast<int>(c.items.size())) ? row : -1;
  // Below its rows a list box keeps its selection; a list view drops it.
  if (picked != c.selection && (picked >= 0 || c.kind == ControlKind::list_view)) {
    c.selection = picked;
    command(id, notify::selection_changed);
  }
  if (c.kind == ControlKind::list_view) command(id, notify::clicked);
}

void Dialog::user_double_click_row(int id, int row) {
  user_click_row(id, row);
  // Looked up again because the handler may have disabled the control during the click.
  if (at(id).enabled) command(id, notify::double_clicked);
}

void Dialog::user_move(int id, int position) {
  Control& c = at(id);
  if (!c.enabled) return;
  c.position = std::clamp(position, c.range_min, c.range_max);
  command(id, notify::position_changed);
}

// Stores the position as user_move does; only the notification differs, letting a handler tell
// dragging from a step.
void Dialog::user_drag(int id, int position) {
  Control& c = at(id);
  if (!c.enabled) return;
  c.position = std::clamp(position, c.range_min, c.range_max);
  command(id, notify::thumb_moved);
}

// Popups and separators carry no command of their own, so they are ignored along with unknown and
// greyed items.
void Dialog::user_menu(int command_id) {
  const MenuItem* item = menu.find(command_id);
  if (item == nullptr || !item->enabled || item->popup || item->separator) return;
  command(command_id, notify::clicked);
}

}  // namespace wyndra::platform
