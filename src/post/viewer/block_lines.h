#pragma once

namespace wyndra {

struct Session;

inline constexpr const char* kNewBlockLine = "(EDIT ME)";

// Copies line L of template block b (both 1-based) to just after it, or
// deletes it. An empty block gets the one line "(EDIT ME)" on a copy. Status
// 0 when done; -1, with nothing changed, for a block or line that does not
// exist or a delete that would leave the block without lines.
int resize_block_lines(Session& session, int block_number, int line_number, bool delete_line);

}  // namespace wyndra
