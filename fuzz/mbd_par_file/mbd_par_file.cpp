// A multi-bend duct parameter file read into dialog 216 and calculated on
// the spine mandrel FUZZ.MND: the input is the parameter file, then the
// mandrel file (fuzz::split_input). The parameters are saved as OUT.par
// and the first band pattern is taken.
#include "designs/shaped/duct/mbd_parameters.h"
#include "designs/shaped/shaped_commands.h"
#include "fuzz_session.h"
#include "fuzz_target.h"

WYNDRA_FUZZ_TARGET(mbd_par_file) {
  wyndra::fuzz::FuzzSession fuzz;
  const auto parts = wyndra::fuzz::split_input(input, 2);
  fuzz.write_file("FUZZ.par", parts[0]);
  fuzz.write_file("FUZZ.MND", parts[1]);
  fuzz.host.dialog_host.queue([](wyndra::platform::Dialog& d) {
    d.user_click(wyndra::mbd_id::read_params);
    d.user_click(wyndra::mbd_id::calculate);
  });
  fuzz.host.files.queue(fuzz.folder() + "/FUZZ.par");
  fuzz.host.files.queue(fuzz.folder() + "/OUT.par");
  wyndra::fuzz::answer_dialogs_plainly(fuzz.host, 3);
  wyndra::mbd_winding(fuzz.session);
}
