// A vessel parameter file opened in the "Vessel with endcaps" dialog, its
// values shown, and the dialog left.
#include "designs/axisymmetric/endcap/vessel_endcap_dialog.h"
#include "designs/axisymmetric/formwiz_commands.h"
#include "fuzz_session.h"
#include "fuzz_target.h"

WYNDRA_FUZZ_TARGET(vessel_par_file) {
  namespace platform = wyndra::platform;
  wyndra::fuzz::FuzzSession fuzz;
  fuzz.write_file("FUZZ.PAR", input);
  fuzz.host.dialog_host.queue([](platform::Dialog& d) {
    d.user_click(wyndra::vessel_id::open);
    d.user_click(wyndra::vessel_id::exit);
  });
  fuzz.host.files.queue(fuzz.folder() + "/FUZZ.PAR");
  wyndra::fuzz::answer_dialogs_plainly(fuzz.host, 4);
  wyndra::vessel_endcap_command(fuzz.session);
}
