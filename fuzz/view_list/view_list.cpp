// "View Multiple Pay Paths (Beta)" on a control file (FUZZ.CTL), then the
// main window's paint and what it leaves to the message loop. The input
// holds the control file and, after lines "~~~~~", a payout file that the
// items may name as P1.PAY and the mandrel file M1.MND that it may name.
#include "fuzz_session.h"
#include "fuzz_target.h"
#include "graphics/graphics_commands.h"
#include "shell/main_window_procedure.h"

WYNDRA_FUZZ_TARGET(view_list) {
  const auto parts = wyndra::fuzz::split_input(input, 3);
  wyndra::fuzz::FuzzSession fuzz;
  fuzz.write_file("P1.PAY", parts[1]);
  fuzz.write_file("M1.MND", parts[2]);
  fuzz.host.files.queue(fuzz.write_file("FUZZ.CTL", parts[0]));
  fuzz.session.program.window.client_rect = {0, 0, 400, 300};
  wyndra::fuzz::answer_dialogs_plainly(fuzz.host, 20);
  wyndra::view_pay_file(fuzz.session, 5);
  wyndra::paint_main_window(fuzz.session);
  fuzz.host.window.run_posted_tasks(200);
}
