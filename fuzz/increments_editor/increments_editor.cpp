// The payout increments editor opening a payout file (FUZZ.PAY) at once and
// saving its moves again.
#include "payout/editors/increments_editor.h"
#include "fuzz_session.h"
#include "fuzz_target.h"
#include "payout/editors/editor_dialog.h"

WYNDRA_FUZZ_TARGET(increments_editor) {
  wyndra::fuzz::FuzzSession fuzz;
  fuzz.write_file("FUZZ.PAY", input);
  fuzz.session.program.payout_file_name = "FUZZ.PAY";
  fuzz.session.payout.editor.ctl_open_at_start = 1;
  // The editor is finished; any other dialog its input brings up (a value
  // prompt of a payout read) is cancelled: buttons are pressed only in the
  // dialog that has them.
  for (int i = 0; i < 4; ++i)
    fuzz.host.dialog_host.queue([](wyndra::platform::Dialog& d) {
      if (d.number() == wyndra::kEditorDialog) d.user_click(wyndra::kEditorFinish);
      if (!d.ended()) d.end(wyndra::platform::id_cancel);
    });
  fuzz.host.files.queue(fuzz.folder() + "/OUT.PAY");
  wyndra::run_increments_editor(fuzz.session);
}
