/*
 * Reports the dome vessel design as unavailable and passes the reporter's result back as status.
 */
#include "base/unavailable.h"
#include "designs/axisymmetric/formwiz_designers.h"

namespace wyndra {

void dome_vessel_design(Session& session, std::string&, int& status) {
  status = report_unavailable(session, "Dome Vessel Parametric");
}

}  // namespace wyndra
