/*
 * Formats a number, strips its leading blanks and stores it directly behind its key as a header
 * line.
 */
#include "designs/axisymmetric/header_keys.h"

#include <optional>
#include <string>

#include "payout/header_variables.h"
#include "shell/edit_format.h"

namespace wyndra {
namespace {

// With the key "KEY=", the text "   12.500" is stored as "KEY=12.500". No value, or one all blank,
// stores the key alone.
void store_value(Session& session, std::string_view key, const std::optional<std::string>& value) {
  std::string text = value.value_or("");
  const std::size_t first = text.find_first_not_of(' ');
  text.erase(0, first == std::string::npos ? text.size() : first);
  store_header_line(session, std::string(key) + text, 1);
}

}  // namespace

void set_header_real(Session& session, std::string_view key, std::string_view format,
                     double value) {
  store_value(session, key, format_real(format, value));
}

void set_header_int(Session& session, std::string_view key, std::string_view format, int value) {
  store_value(session, key, format_int(format, value));
}

}  // namespace wyndra
