#pragma once

#include <array>
#include <string>
#include <string_view>

#include "post/config/sm_key_table.h"
#include "post/config/sm_registry.h"

namespace wyndra {

struct Session;

// Appends one scalar record to G_PPVAR, its value text taken from the bound
// variable. A 129th record is refused with "Error G_PPVAR full"; format flags
// other than 0 or 1, or set on a non-text key, are reported ("Formating code
// ICE for") and kept.
void ppvar_add(Session& session, std::string_view name, SmBinding bound, SmType type,
               int text_length = 0, std::array<int, 3> format_flags = {}, int help_topic = 0);

// Appends one per-axis family of six member records.
void register_axis_family(Session& session, const AxisFamilyDefinition& family);

// Empties the registry and registers the 115 scalar keys, then the 13
// families, each record's value text showing its variable's current value.
void register_sm_keys(Session& session);

// The value text a variable shows: a text as it is, an integer in I0 form,
// a real in G0 form (it reads back to the same value).
std::string bound_value_text(const SmBinding& bound);

}  // namespace wyndra
