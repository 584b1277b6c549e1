/*
 * Answers the transfer command with a report that it is unavailable.
 */
#include "base/unavailable.h"
#include "post/post_commands.h"

namespace wyndra {

void transfer_nc_program(Session& session, int, int) {
  report_unavailable(session, "Transfer NC To Winder");
}

}  // namespace wyndra
