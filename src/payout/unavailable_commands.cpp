#include "base/unavailable.h"
#include "payout/payout_commands.h"

namespace wyndra {

void create_payout(Session& session, int, int, int, int& status) {
  status = report_unavailable(session, "Create Payout Path");
}

void open_combined_winding_editor(Session& session, int combined) {
  report_unavailable(session, combined != 0 ? "Combine Programs" : "Increments - manual input NC");
}

void liftoff_point_removal(Session& session) {
  report_unavailable(session, "Lift-off point removal");
}

}  // namespace wyndra
