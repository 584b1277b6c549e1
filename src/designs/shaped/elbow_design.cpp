/*
 * Refuses the elbow design with an unavailable report, whose result becomes the status.
 */
#include "base/unavailable.h"
#include "designs/shaped/formwiz_shaped.h"

namespace wyndra {

void elbow_design(Session& session, std::string&, int&, int, int& status) {
  status = report_unavailable(session, "Elbow1 parametric");
}

}  // namespace wyndra
