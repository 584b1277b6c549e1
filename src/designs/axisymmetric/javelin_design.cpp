/*
 * Answers a javelin design request by reporting it unavailable, leaving the name untouched.
 */
#include "base/unavailable.h"
#include "designs/axisymmetric/formwiz_designers.h"

namespace wyndra {

void javelin_design(Session& session, std::string&, int&, int, int& status) {
  status = report_unavailable(session, "Javelin Parametric");
}

}  // namespace wyndra
