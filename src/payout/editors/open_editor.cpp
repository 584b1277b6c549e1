/*
 * Runs the increments editor when combined is 0, otherwise the combined winding editor, whose
 * result either starts the joining path wizard or makes the control file the session's payout
 * file.
 */
#include "base/higher_layers.h"
#include "base/session.h"
#include "payout/editors/combined_winding_editor.h"
#include "payout/editors/increments_editor.h"
#include "payout/payout_commands.h"

namespace wyndra {

void open_combined_winding_editor(Session& session, int combined) {
  if (combined == 0) {
    run_increments_editor(session);
    return;
  }
  const int result = run_combined_winding_editor(session);
  if (result == kJoinPathResult) {
    int wizard = 0;
    run_joining_path_wizard(session, wizard, kJoinPathResult);
  } else {
    session.program.payout_file_name = session.payout.editor.control_file_name;
  }
}

}  // namespace wyndra
