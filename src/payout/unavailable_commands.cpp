/*
 * Answers two payout commands by reporting each as unavailable; create_payout hands the report's
 * result back as its status.
 */
#include "base/unavailable.h"
#include "payout/payout_commands.h"

namespace wyndra {

void create_payout(Session& session, int, int, int, int& status) {
  status = report_unavailable(session, "Create Payout Path");
}

void liftoff_point_removal(Session& session) {
  report_unavailable(session, "Lift-off point removal");
}

}  // namespace wyndra
