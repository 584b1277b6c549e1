#pragma once

#include <array>
#include <string>

namespace wyndra {

inline constexpr int kValueListCapacity = 24;

// The record behind the "Enter Value" dialog: callers set it up, the dialog
// leaves the answer in it. Fields keep their last values between prompts.
struct ValuePrompt {
  int type = 0;            // 1 integer, 2 list of integers, 3 text, any other value real
  int message = 0;         // prompt message number; -1 the caller's own text
  int entry_required = 0;  // 1: a blank entry does not close the dialog
  int show_current = 0;    // 1: the edit field starts with the current value or text
  int help_topic = 0;      // help topic of the Help button; 0 or less: no help
  double value = 0;        // real and integer types, in and out
  int status = 0;          // 0 OK, -1 cancelled
  std::string text;        // type 3, in and out; 80 Latin-1 characters, blank-padded
  std::array<int, kValueListCapacity> list{};  // type 2: the integers read
  int list_size = 0;                           // how many integers to read, 1..24
  int list_count = 0;  // position of the last non-zero integer read, 0 when none
};

// Screen position (top-left) at which a dialog opens.
struct ScreenPoint {
  int x = 0;
  int y = 0;
  bool operator==(const ScreenPoint&) const = default;
};

// The "Select Choice" question being asked, and where it opens next.
struct QuestionState {
  int message = 0;
  int help_topic = 0;
  ScreenPoint choice_dialog_position{100, 100};
};

}  // namespace wyndra
