// A "SPHERE1", "SPHERE2" or "SPHERE3" parameter file opened on the sphere
// sheet of its form and calculated as the user would, the sheet's values
// saved as OUT.PAR.
#include <string>

#include "designs/axisymmetric/formwiz_commands.h"
#include "designs/axisymmetric/framework/formwiz_sheet.h"
#include "fuzz_session.h"
#include "fuzz_target.h"

namespace {

// The design type of the form the tag names, as the Formwiz menu would.
int design_of(std::string_view input) {
  if (input.starts_with("SPHERE2")) return 6;
  if (input.starts_with("SPHERE3")) return 8;
  return 3;
}

}  // namespace

WYNDRA_FUZZ_TARGET(sphere_par) {
  wyndra::fuzz::FuzzSession fuzz;
  fuzz.write_file("FUZZ.PAR", input);
  auto& host = fuzz.host;
  wyndra::fuzz::click_in_next_dialog(host, wyndra::kSheetReadParams);
  host.files.queue(fuzz.folder() + "/FUZZ.PAR");
  wyndra::fuzz::click_in_next_dialog(host, wyndra::kSheetCalculate);
  host.files.queue(fuzz.folder() + "/OUT.PAR");
  wyndra::fuzz::answer_dialogs_plainly(host, 2);
  std::string name(30, ' ');
  int name_length = 0;
  wyndra::formwiz_dispatch(fuzz.session, design_of(input), name, name_length, 0, 30);
}
