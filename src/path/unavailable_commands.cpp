/*
 * Ignores the integer argument and returns whatever the unavailability report yields.
 */
#include "base/unavailable.h"
#include "path/path_commands.h"

namespace wyndra {

int join_path_wizard_dialog_proc(Session& session, int) {
  return report_unavailable(session, "Joining Path Wizard");
}


}  // namespace wyndra
