/*
 * Answers an edge winding request with an unavailability report, leaving name and length
 * untouched.
 */
#include "base/unavailable.h"
#include "designs/axisymmetric/formwiz_designers.h"

namespace wyndra {

void edge_winding_design(Session& session, std::string&, int&, int& status) {
  status = report_unavailable(session, "Edgewinding Parametric");
}

}  // namespace wyndra
