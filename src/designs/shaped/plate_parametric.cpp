/*
 * Reports the plate parametric command as unavailable and returns that result in status.
 */
#include "base/unavailable.h"
#include "designs/shaped/formwiz_shaped.h"

namespace wyndra {

void plate_parametric(Session& session, std::string&, int&, int, int& status) {
  status = report_unavailable(session, "Plate parametric");
}

}  // namespace wyndra
