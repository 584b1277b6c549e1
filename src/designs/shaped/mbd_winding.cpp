/*
 * Answers the multi-bend pipe and duct command with an unavailable report.
 */
#include "base/unavailable.h"
#include "designs/shaped/shaped_commands.h"

namespace wyndra {

void mbd_winding(Session& session) {
  report_unavailable(session, "Multi-Bend Pipes/Ducts");
}

}  // namespace wyndra
