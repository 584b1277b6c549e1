/*
 * Keeps a table of named OpenGL display lists with their colour, line width and visibility.
 * Entries are filled from 1 up to next_free - 1, which leaves 0 free to mean "none" or "full".
 * Redrawing under a known name reuses its slot, so its place in the table stays the same.
 */
#include "graphics/gl/display_list_registry.h"

#include <GL/gl.h>

#include <algorithm>
#include <string>

#include "base/session.h"

namespace wyndra {
namespace {

std::string_view trimmed_name(std::string_view name) {
  name = name.substr(0, std::min<std::size_t>(name.size(), kListNameLength));
  while (!name.empty() && (name.back() == ' ' || name.back() == '\0')) name.remove_suffix(1);
  return name;
}

}  // namespace

unsigned named_display_list(Session& session, std::string_view name, const GlColour& colour,
                            float line_width, char visibility, int rotates) {
  DisplayListRegistry& registry = session.graphics.gl3d.registry;
  if (registry.next_free > kRegistryCapacity) return 0;
  const std::string_view key = trimmed_name(name);
  int at = 0;
  for (int i = 1; i < registry.next_free; ++i) {
    // Only the length of key is compared, so "Band" would replace an entry called "Bands"; the
    // first match wins.
    if (std::string_view(registry.entries[static_cast<std::size_t>(i)].name)
            .substr(0, key.size()) == key) {
      at = i;
      break;
    }
  }
  if (at > 0) {
    DisplayListEntry& old = registry.entries[static_cast<std::size_t>(at)];
    old.name.assign(kListNameLength, ' ');
    old.shown = 0;
    // The old list must be freed before its id is overwritten, or it could no longer be deleted.
    if (old.list != 0) glDeleteLists(old.list, 1);
    old.list = 0;
  } else {
    at = registry.next_free++;
  }
  DisplayListEntry& entry = registry.entries[static_cast<std::size_t>(at)];
  entry.name = std::string(key);
  entry.name.resize(kListNameLength, ' ');
  entry.shown = visibility == 'I' || visibility == 'i' ? 0 : 1;
  entry.line_width = line_width;
  entry.colour = colour;
  entry.list = glGenLists(1);
  entry.rotates = rotates;
  return entry.list;
}

int find_display_list(const Session& session, std::string_view name) {
  const DisplayListRegistry& registry = session.graphics.gl3d.registry;
  // The name given is not trimmed, so one with trailing blanks or over 20 characters finds
  // nothing.
  for (int i = 1; i < registry.next_free; ++i)
    if (trimmed_name(registry.entries[static_cast<std::size_t>(i)].name) == name) return i;
  return 0;
}

void reset_display_list_registry(Session& session) {
  // Forgets the ids without calling glDeleteLists.
  session.graphics.gl3d.registry = DisplayListRegistry{};
}

}  // namespace wyndra
