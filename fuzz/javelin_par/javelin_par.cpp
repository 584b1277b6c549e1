// A javelin parameter file loaded on the sheet with Read Param's, then saved
// again with Write Param's as OUT.PAR, as the user would.
#include <string>

#include "designs/axisymmetric/formwiz_commands.h"
#include "designs/axisymmetric/framework/formwiz_sheet.h"
#include "fuzz_session.h"
#include "fuzz_target.h"

namespace {

constexpr int kYes = 3;  // the question's buttons

}  // namespace

WYNDRA_FUZZ_TARGET(javelin_par) {
  wyndra::fuzz::FuzzSession fuzz;
  fuzz.write_file("FUZZ.PAR", input);
  wyndra::fuzz::click_in_next_dialog(fuzz.host, wyndra::kSheetReadParams);
  wyndra::fuzz::click_in_next_dialog(fuzz.host, kYes);  // "Load Existing parameter Data?"
  fuzz.host.files.queue(fuzz.folder() + "/FUZZ.PAR");
  wyndra::fuzz::click_in_next_dialog(fuzz.host, wyndra::kSheetWriteParams);
  wyndra::fuzz::click_in_next_dialog(fuzz.host, kYes);  // "Save Plate Data?"
  fuzz.host.files.queue(fuzz.folder() + "/OUT.PAR");
  wyndra::fuzz::click_in_next_dialog(fuzz.host, wyndra::kSheetCancel);
  std::string name;
  int name_length = 0;
  wyndra::formwiz_dispatch(fuzz.session, 15, name, name_length, 0, 30);
}
