/*
 * Answers a cone tape-edgewinding request by reporting it unavailable and returning that status.
 */
#include "base/unavailable.h"
#include "designs/axisymmetric/formwiz_designers.h"

namespace wyndra {

void tape_edge_cone_design(Session& session, std::string&, int&, int& status) {
  status = report_unavailable(session, "Tape-edgewinding on Cone");
}

}  // namespace wyndra
