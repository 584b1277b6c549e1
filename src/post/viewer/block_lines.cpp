/*
 * Copies or deletes one line of a template block directly in the session's registry, checking both
 * numbers before anything changes.
 */
#include "post/viewer/block_lines.h"

#include <iterator>

#include "base/session.h"

namespace wyndra {

int resize_block_lines(Session& session, int block_number, int line_number, bool delete_line) {
  SmRegistry& registry = session.post.sm_registry;
  if (block_number < 1 || block_number > registry.block_count) return -1;
  auto& lines = registry.blocks[block_number - 1].lines;
  const int count = static_cast<int>(lines.size());
  // Tested before the line range, since no line number is valid in an empty block.
  if (!delete_line && count == 0) {
    lines.emplace_back(kNewBlockLine);
    return 0;
  }
  if (delete_line && count < 2) return -1;
  if (line_number < 1 || line_number > count) return -1;
  const auto at = std::next(lines.begin(), line_number - 1);
  if (delete_line)
    lines.erase(at);
  else
    lines.insert(std::next(at), *at);
  return 0;
}

}  // namespace wyndra
