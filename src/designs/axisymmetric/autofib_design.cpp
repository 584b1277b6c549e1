/*
 * Reports "Automated Axsym" as unavailable and hands the report's result back in status.
 */
#include "base/unavailable.h"
#include "designs/axisymmetric/formwiz_commands.h"

namespace wyndra {

void autofib_design(Session& session, int& status, std::string&, int) {
  status = report_unavailable(session, "Automated Axsym");
}

}  // namespace wyndra
