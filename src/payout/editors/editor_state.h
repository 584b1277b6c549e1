#pragma once

#include <string>

namespace wyndra {

// The current control file and what the editors of dialog 123 share.
struct ControlEditorState {
  std::string control_file_name;  // bare name of the current control file
  // 1: the editor opens control_file_name (or, as the increments editor,
  // payout_file_name) at once; set by the design dispatcher, cleared when used.
  int ctl_open_at_start = 0;
  // The move being added or edited in the increments editor, as its list line.
  std::string increment_line;
};

}  // namespace wyndra
