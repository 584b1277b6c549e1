#pragma once

namespace wyndra {

// How a dialog asks for a mouse pick in the main window's drawing; the main
// window fills it from the next release of the button asked for.
struct PickRequest {
  int waiting_dialog = 0;  // dialog number; 0 = nobody waits (169 start X, 145 views)
  int button = 0;          // 1 left, 2 right, 3 middle
  int command = 0;         // command handed to the waiting dialog with the pick
  int dialog_use = 0;      // the dialog's own; the shell leaves it alone
  int picked = 0;          // 1 once a pick was delivered
  int x = 0;               // client position of the release, 0..65535
  int y = 0;
  int count = 0;  // picks delivered
  bool operator==(const PickRequest&) const = default;
};

// The record of a dialog that waits for a left-button click in the main
// window, to be delivered to it as the command.
constexpr PickRequest set_pick_request(int dialog, int command) {
  return {dialog, 1, command, 0, 0, 0, 0, 0};
}

// The record that ends a pick: nobody waits.
constexpr PickRequest clear_pick_request() {
  return {};
}

}  // namespace wyndra
