// A cam parameter file run through "Hoop Wind Cam Shape": read, checked,
// the section built and its mandrel and payout files written.
#include "designs/shaped/shaped_commands.h"
#include "fuzz_session.h"
#include "fuzz_target.h"

WYNDRA_FUZZ_TARGET(cam_file) {
  wyndra::fuzz::FuzzSession fuzz;
  fuzz.write_file("FUZZ.par", input);
  fuzz.host.files.queue(fuzz.folder() + "/FUZZ.par");
  wyndra::fuzz::answer_dialogs_plainly(fuzz.host, 2);
  wyndra::cam_winding(fuzz.session);
}
