/*
 * Puts the command's name before a fixed sentence, so callers can return the result directly.
 */
#include "base/unavailable.h"

#include <string>

#include "base/text_output.h"

namespace wyndra {

int report_unavailable(Session& session, std::string_view command) {
  std::string line(command);
  line += " is not available in this version";
  text_window_write(session, line);
  return kUnavailableStatus;
}

}  // namespace wyndra
