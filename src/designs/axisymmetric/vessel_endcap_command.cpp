/*
 * Answers the endcap vessel command with an unavailable report, dropping its result.
 */
#include "base/unavailable.h"
#include "designs/axisymmetric/formwiz_commands.h"

namespace wyndra {

void vessel_endcap_command(Session& session) {
  report_unavailable(session, "Vessel with endcaps");
}

}  // namespace wyndra
