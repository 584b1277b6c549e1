#include "shell/fatal_stop.h"

#include <cstdlib>
#include <string>

#include "platform/text_encoding.h"
#include "shell/session.h"

namespace wyndra {

[[noreturn]] void fatal_stop(Session& session, std::string_view text) {
  session.shell.log.write_line(text);
  session.host.dialogs().message_box(platform::latin1_to_utf8(text), "Wyndra");
  session.shell.log.close();
  std::exit(3);
}

}  // namespace wyndra
