// A "VESSEL1 " parameter file opened on the dome vessel sheet and calculated
// as the user would: the first band pattern taken, the sheet's values saved
// as OUT.PAR.
#include <string>

#include "designs/axisymmetric/formwiz_commands.h"
#include "designs/axisymmetric/framework/formwiz_sheet.h"
#include "fuzz_session.h"
#include "fuzz_target.h"

WYNDRA_FUZZ_TARGET(dome_vessel_par) {
  wyndra::fuzz::FuzzSession fuzz;
  fuzz.write_file("FUZZ.PAR", input);
  auto& host = fuzz.host;
  wyndra::fuzz::click_in_next_dialog(host, wyndra::kSheetReadParams);
  host.files.queue(fuzz.folder() + "/FUZZ.PAR");
  wyndra::fuzz::click_in_next_dialog(host, wyndra::kSheetCalculate);
  host.files.queue(fuzz.folder() + "/OUT.PAR");
  wyndra::fuzz::answer_dialogs_plainly(host, 4);
  std::string name(30, ' ');
  int name_length = 0;
  wyndra::formwiz_dispatch(fuzz.session, 7, name, name_length, 0, 30);
}
