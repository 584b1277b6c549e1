#pragma once

#include <string>
#include <vector>

namespace wyndra::platform {

// One entry of a menu: a command item, a separator, or a popup with items.
struct MenuItem {
  int command = 0;      // 0 for separators and popups
  std::string caption;  // UTF-8; '&' marks the mnemonic
  bool enabled = true;
  bool separator = false;
  bool popup = false;
  std::vector<MenuItem> items;  // a popup's entries
};

// The main window's menu bar: top-level popups with their items, by command id.
class MenuBar {
 public:
  std::vector<MenuItem>& popups() { return popups_; }
  const std::vector<MenuItem>& popups() const { return popups_; }
  void clear() { popups_.clear(); }
  MenuItem& add_popup(std::string caption);

  // The item with this command anywhere in the bar, or nullptr.
  MenuItem* find(int command);
  const MenuItem* find(int command) const;
  // The popup (at any depth) whose caption is this text, or nullptr.
  MenuItem* find_popup(const std::string& caption);

  // Greys or enables an item by command, or a top-level popup by position.
  bool set_enabled(int command, bool enabled);
  void set_popup_enabled(std::size_t position, bool enabled);
  // Deletes the item with this command; false when there is none.
  bool remove(int command);

 private:
  std::vector<MenuItem> popups_;
};

// Appends a command item or a separator to a popup.
MenuItem& append_item(MenuItem& popup, int command, std::string caption);
void append_separator(MenuItem& popup);
MenuItem& append_popup(MenuItem& popup, std::string caption);

}  // namespace wyndra::platform
