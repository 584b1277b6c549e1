/*
 * Stands in for two design commands by reporting each unavailable; only the second hands back a
 * status.
 */
#include "base/unavailable.h"
#include "designs/axisymmetric/formwiz_commands.h"

namespace wyndra {

void vessel_endcap_command(Session& session) {
  report_unavailable(session, "Vessel with endcaps");
}

void autofib_design(Session& session, int& status, std::string&, int) {
  status = report_unavailable(session, "Automated Axsym");
}

}  // namespace wyndra
