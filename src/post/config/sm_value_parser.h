#pragma once

#include <string_view>

#include "post/config/sm_registry.h"

namespace wyndra {

struct Session;

// Sets one configuration variable from the text after "=". Reals and
// integers are read in free form; texts are cut to their length; edit-format
// keys must hold a format in parentheses of a kind the key allows, which
// writes a sample value into 30 characters. On success the variable and the
// record's value text take the value; on failure neither changes and a
// diagnostic (kind 4, 5 or 6) names the key, "=" and the value.
void parse_sm_value(Session& session, SmVariable& record, std::string_view value, int& errors);

}  // namespace wyndra
