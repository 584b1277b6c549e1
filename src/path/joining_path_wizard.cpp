/*
 * Runs the joining path dialog and starts patch winding only when it returned 0.
 */
#include "path/path_commands.h"

namespace wyndra {

void joining_path_wizard(Session& session, int& result, int creation_value) {
  result = join_path_wizard_dialog_proc(session, creation_value);
  if (result == 0) patch_winding_command(session, 8, 47, 1);
}

}  // namespace wyndra
