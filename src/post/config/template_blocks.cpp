/*
 * Resets the table of NC template blocks and finds a block by key or event code. init_block_table
 * must run before either search, since both stop at block_count. The pointers returned refer to
 * registry slots, whose lines the next init_block_table clears.
 */
#include "post/config/template_blocks.h"

#include <string>

#include "base/session.h"

namespace wyndra {

void init_block_table(Session& session) {
  SmRegistry& registry = session.post.sm_registry;
  for (int b = 0; b < kTemplateBlockCount; ++b) {
    TemplateBlock& block = registry.blocks[b];
    block.name = std::string(kTemplateBlockDefinitions[b].name);
    block.code = kTemplateBlockDefinitions[b].code;
    block.lines.clear();
    block.lines.shrink_to_fit();
  }
  registry.block_count = kTemplateBlockCount;
}

TemplateBlock* find_block_by_name(SmRegistry& registry, std::string_view key) {
  for (int b = 0; b < registry.block_count; ++b)
    if (registry.blocks[b].name == key) return &registry.blocks[b];
  return nullptr;
}

const TemplateBlock* find_block_by_code(const SmRegistry& registry, int code) {
  for (int b = 0; b < registry.block_count; ++b)
    if (registry.blocks[b].code == code) return &registry.blocks[b];
  return nullptr;
}

}  // namespace wyndra
