/*
 * Searches and edits a tree of menu entries held by value in nested vectors. Lookups go depth
 * first in menu order, so the first of two equal commands or captions wins. Callers change entries
 * in place through the pointers and references returned.
 */
#include "platform/menu_model.h"

#include <utility>

namespace wyndra::platform {
namespace {

MenuItem* find_in(std::vector<MenuItem>& items, int command) {
  for (auto& item : items) {
    // Popups and separators keep command 0, so without these tests a search for 0 would return one
    // of them.
    if (!item.popup && !item.separator && item.command == command) return &item;
    if (item.popup)
      if (MenuItem* found = find_in(item.items, command)) return found;
  }
  return nullptr;
}

MenuItem* find_popup_in(std::vector<MenuItem>& items, const std::string& caption) {
  for (auto& item : items) {
    if (!item.popup) continue;
    if (item.caption == caption) return &item;
    if (MenuItem* found = find_popup_in(item.items, caption)) return found;
  }
  return nullptr;
}

bool remove_in(std::vector<MenuItem>& items, int command) {
  for (auto it = items.begin(); it != items.end(); ++it) {
    if (!it->popup && !it->separator && it->command == command) {
      // The erase invalidates the iterator, so the walk must end here; a second item with the same
      // command stays, and so does a popup left empty.
      items.erase(it);
      return true;
    }
    if (it->popup && remove_in(it->items, command)) return true;
  }
  return false;
}

}  // namespace

MenuItem& MenuBar::add_popup(std::string caption) {
  MenuItem popup;
  popup.popup = true;
  popup.caption = std::move(caption);
  popups_.push_back(std::move(popup));
  return popups_.back();
}

MenuItem* MenuBar::find(int command) {
  return find_in(popups_, command);
}

const MenuItem* MenuBar::find(int command) const {
  // The cast lets both overloads share one search, which changes nothing; the result goes out as
  // const again.
  return find_in(const_cast<std::vector<MenuItem>&>(popups_), command);
}

MenuItem* MenuBar::find_popup(const std::string& caption) {
  return find_popup_in(popups_, caption);
}

bool MenuBar::set_enabled(int command, bool enabled) {
  MenuItem* item = find(command);
  if (!item) return false;
  item->enabled = enabled;
  return true;
}

void MenuBar::set_popup_enabled(std::size_t position, bool enabled) {
  if (position < popups_.size()) popups_[position].enabled = enabled;
}

bool MenuBar::remove(int command) {
  return remove_in(popups_, command);
}

MenuItem& append_item(MenuItem& popup, int command, std::string caption) {
  MenuItem item;
  item.command = command;
  item.caption = std::move(caption);
  popup.items.push_back(std::move(item));
  // Valid only until the popup's items change again: a second append may move them.
  return popup.items.back();
}

void append_separator(MenuItem& popup) {
  MenuItem item;
  item.separator = true;
  popup.items.push_back(std::move(item));
}

MenuItem& append_popup(MenuItem& popup, std::string caption) {
  MenuItem item;
  item.popup = true;
  item.caption = std::move(caption);
  popup.items.push_back(std::move(item));
  return popup.items.back();
}

}  // namespace wyndra::platform
