// A tape edge wound cone's parameter file loaded on the sheet with Read
// Param's, then saved again with Write Param's as OUT.PAR, as the user would.
#include <string>

#include "designs/axisymmetric/formwiz_commands.h"
#include "designs/axisymmetric/framework/formwiz_sheet.h"
#include "fuzz_session.h"
#include "fuzz_target.h"

namespace {

namespace platform = wyndra::platform;

void click(wyndra::fuzz::FuzzSession& fuzz, int id) {
  fuzz.host.dialog_host.queue([id](platform::Dialog& d) { d.user_click(id); });
}

}  // namespace

WYNDRA_FUZZ_TARGET(tape_cone_par) {
  wyndra::fuzz::FuzzSession fuzz;
  fuzz.write_file("FUZZ.PAR", input);
  click(fuzz, wyndra::kSheetReadParams);
  fuzz.host.files.queue(fuzz.folder() + "/FUZZ.PAR");
  click(fuzz, wyndra::kSheetWriteParams);
  fuzz.host.files.queue(fuzz.folder() + "/OUT.PAR");
  click(fuzz, wyndra::kSheetCancel);
  std::string name;
  int name_length = 0;
  wyndra::formwiz_dispatch(fuzz.session, 21, name, name_length, 0, 30);
}
