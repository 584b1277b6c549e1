/*
 * Answers the spar winding command with a report_unavailable call naming it.
 */
#include "base/unavailable.h"
#include "designs/shaped/formwiz_shaped.h"

namespace wyndra {

void spar_winding(Session& session) {
  report_unavailable(session, "Spar Winding");
}

}  // namespace wyndra
