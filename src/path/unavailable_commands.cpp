#include "base/unavailable.h"
#include "path/path_commands.h"

namespace wyndra {

int join_path_wizard_dialog_proc(Session& session, int) {
  return report_unavailable(session, "Joining Path Wizard");
}

std::shared_ptr<platform::Dialog> make_start_position_dialog(Session& session) {
  report_unavailable(session, "The start position and direction dialog");
  return nullptr;
}

}  // namespace wyndra
