// A tape edge wound cone's parameter file loaded on the sheet with Read
// Param's, then saved again with Write Param's as OUT.PAR, as the user would.
#include <string>

#include "designs/axisymmetric/formwiz_commands.h"
#include "designs/axisymmetric/framework/formwiz_sheet.h"
#include "fuzz_session.h"
#include "fuzz_target.h"

WYNDRA_FUZZ_TARGET(tape_cone_par) {
  wyndra::fuzz::FuzzSession fuzz;
  fuzz.write_file("FUZZ.PAR", input);
  wyndra::fuzz::click_in_next_dialog(fuzz.host, wyndra::kSheetReadParams);
  fuzz.host.files.queue(fuzz.folder() + "/FUZZ.PAR");
  wyndra::fuzz::click_in_next_dialog(fuzz.host, wyndra::kSheetWriteParams);
  fuzz.host.files.queue(fuzz.folder() + "/OUT.PAR");
  wyndra::fuzz::click_in_next_dialog(fuzz.host, wyndra::kSheetCancel);
  std::string name;
  int name_length = 0;
  wyndra::formwiz_dispatch(fuzz.session, 21, name, name_length, 0, 30);
}
