/*
 * Starts xdg-open on a file as a separate process and writes a message only when the start returns
 * -1.
 */
#include "analysis/shell_start_file.h"

#include "base/session.h"
#include "base/text_output.h"

namespace wyndra {

void shell_start_file(Session& session, const std::string& name) {
  if (session.host.processes().start({"xdg-open", name}, false) == -1)
    text_window_write(session, "No program could be started to open " + name);
}

}  // namespace wyndra
