#pragma once

#include <array>
#include <string_view>

#include "post/config/sm_registry.h"

namespace wyndra {

struct Session;

// Event codes (icase) of the template blocks.
inline constexpr int kBlockCodeSmComment = 11;  // never emitted

struct TemplateBlockDefinition {
  std::string_view name;
  int code;
};

// The eleven blocks in table order; the first holds the file's head comments.
inline constexpr std::array<TemplateBlockDefinition, kTemplateBlockCount> kTemplateBlockDefinitions{
    {
        {"$BLOCK-SM-COMMENT", kBlockCodeSmComment},
        {"$BLOCK-START-POSN", 3},
        {"$BLOCK-MAIN-PROGRAM", 5},
        {"$BLOCK-SPF-START", 4},
        {"$BLOCK-SPF-MIDDLE", 1},
        {"$BLOCK-SPF-END", 2},
        {"$BLOCK-ANR01", 6},
        {"$BLOCK-ANR02", 7},
        {"$BLOCK-NC-TOP", 8},
        {"$BLOCK-NC-BOT", 9},
        {"$BLOCK-ANR-RECOVER", 10},
    }};

// Sets up the eleven empty blocks for a new read, dropping earlier lines.
void init_block_table(Session& session);

// The block whose name equals the key exactly, or nullptr.
TemplateBlock* find_block_by_name(SmRegistry& registry, std::string_view key);
// The first block in table order whose code is the event code, or nullptr.
const TemplateBlock* find_block_by_code(const SmRegistry& registry, int code);

}  // namespace wyndra
