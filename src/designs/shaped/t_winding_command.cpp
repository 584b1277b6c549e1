/*
 * Answers the T winding command with a report_unavailable call naming it.
 */
#include "base/unavailable.h"
#include "designs/shaped/shaped_commands.h"

namespace wyndra {

void t_winding_command(Session& session) {
  report_unavailable(session, "T Winding");
}

}  // namespace wyndra
