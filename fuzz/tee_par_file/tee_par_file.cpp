// A tee parameter file read into the tee sheet and the tee mandrel generated
// from it: the parameters saved as OUT.PAR, the section mandrel as
// FUZZ.MND, the node/element mandrel not saved.
#include <string>

#include "designs/axisymmetric/framework/formwiz_sheet.h"
#include "designs/shaped/tee/tee_mandrel.h"
#include "fuzz_session.h"
#include "fuzz_target.h"

WYNDRA_FUZZ_TARGET(tee_par_file) {
  wyndra::fuzz::FuzzSession fuzz;
  fuzz.write_file("FUZZ.PAR", input);
  auto& host = fuzz.host;
  host.dialog_host.queue(
      [](wyndra::platform::Dialog& d) { d.user_click(wyndra::kSheetReadParams); });
  host.files.queue(fuzz.folder() + "/FUZZ.PAR");
  host.dialog_host.queue(
      [](wyndra::platform::Dialog& d) { d.user_click(wyndra::kSheetCalculate); });
  host.files.queue(fuzz.folder() + "/OUT.PAR");
  host.files.queue(fuzz.folder() + "/FUZZ.MND");
  wyndra::fuzz::answer_dialogs_plainly(host, 2);
  std::string name;
  wyndra::tee_design_dialog(fuzz.session, name);
}
