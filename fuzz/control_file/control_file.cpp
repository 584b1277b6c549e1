// The combined-winding editor opening a control file (FUZZ.CTL) at once, as
// after a design, and saving it again. The input holds the control file and,
// after a line "~~~~~", a payout file that the items may name as P1.PAY.
#include "fuzz_session.h"
#include "fuzz_target.h"
#include "payout/editors/combined_winding_editor.h"
#include "payout/editors/editor_dialog.h"

WYNDRA_FUZZ_TARGET(control_file) {
  const auto parts = wyndra::fuzz::split_input(input, 2);
  wyndra::fuzz::FuzzSession fuzz;
  fuzz.write_file("FUZZ.CTL", parts[0]);
  fuzz.write_file("P1.PAY", parts[1]);
  fuzz.session.payout.editor.control_file_name = "FUZZ.CTL";
  fuzz.session.payout.editor.ctl_open_at_start = 1;
  // The editor is finished; any other dialog its input brings up (a value
  // prompt of a payout read) is cancelled: buttons are pressed only in the
  // dialog that has them.
  for (int i = 0; i < 4; ++i)
    fuzz.host.dialog_host.queue([](wyndra::platform::Dialog& d) {
      if (d.number() == wyndra::kEditorDialog) d.user_click(wyndra::kEditorFinish);
      if (!d.ended()) d.end(wyndra::platform::id_cancel);
    });
  fuzz.host.files.queue(fuzz.folder() + "/OUT.CTL");
  wyndra::run_combined_winding_editor(fuzz.session);
}
