/*
 * Answers the cam winding command with a notice of unavailability.
 */
#include "base/unavailable.h"
#include "designs/shaped/shaped_commands.h"

namespace wyndra {

void cam_winding(Session& session) {
  report_unavailable(session, "Hoop Wind Cam Shape");
}

}  // namespace wyndra
