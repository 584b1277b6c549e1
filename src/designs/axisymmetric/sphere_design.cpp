/*
 * Answers a sphere design request by reporting it unavailable and passing the report's result back
 * as the status.
 */
#include "base/unavailable.h"
#include "designs/axisymmetric/formwiz_designers.h"

namespace wyndra {

void sphere_design(Session& session, std::string&, int&, int, int mode, int& status) {
  // Any mode other than 1 or 2 is reported under the third name.
  status = report_unavailable(session, mode == 1   ? "Sphere parametric"
                                       : mode == 2 ? "Sphere2 parametric"
                                                   : "Sphere3 parametric");
}

}  // namespace wyndra
