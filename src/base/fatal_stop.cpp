/*
 * Logs a fatal text, shows it, and exits.
 */
#include "base/fatal_stop.h"

#include <cstdlib>
#include <string>

#include "base/session.h"
#include "platform/text_encoding.h"

namespace wyndra {

[[noreturn]] void fatal_stop(Session& session, std::string_view text) {
  session.program.log.write_line(text);
  session.host.dialogs().message_box(platform::latin1_to_utf8(text), "Wyndra",
                                     platform::BoxIcon::error);
  // Closed by hand, since std::exit does not unwind the stack or destroy callers' locals.
  session.program.log.close();
  std::exit(3);
}

}  // namespace wyndra
