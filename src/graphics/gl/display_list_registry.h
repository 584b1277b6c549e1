#pragma once

#include <array>
#include <string_view>

namespace wyndra {

struct Session;

using GlColour = std::array<double, 3>;

// The display-list id to compile a drawing into under the name (its first
// 20 characters): a name that begins an entry's name replaces that entry in
// place, any other takes the next free entry. Visibility "I" or "i" hides the
// list, anything else shows it. 0 when all 30 entries are in use (even for a
// name already present). The 3D window's context must be current.
unsigned named_display_list(Session& session, std::string_view name, const GlColour& colour,
                            float line_width, char visibility, int rotates);

// The entry (1..30) whose trimmed name equals the name exactly; 0 when none.
int find_display_list(const Session& session, std::string_view name);

// Every entry empty, next free entry 1 (a new context has no lists).
void reset_display_list_registry(Session& session);

}  // namespace wyndra
