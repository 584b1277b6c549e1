// A Formwiz parameter file read into its design's sheet ("Read Param's"),
// then the design calculated from the sheet as the user would: the design
// is the one the file's tag names (pipe, joining path, tapered shaft, hoop).
// The results are saved as OUT.PAR and the first band pattern is taken.
#include <string>

#include "designs/axisymmetric/formwiz_commands.h"
#include "designs/axisymmetric/framework/formwiz_sheet.h"
#include "fuzz_session.h"
#include "fuzz_target.h"

namespace {

// The design type code a tag opens, as the Formwiz menu would.
int design_of(std::string_view input) {
  if (input.starts_with("JPIPE")) return 13;
  if (input.starts_with("TPIPE")) return 18;
  if (input.starts_with("HOOP")) return 10;
  return 4;
}

}  // namespace

WYNDRA_FUZZ_TARGET(par_file) {
  namespace platform = wyndra::platform;
  wyndra::fuzz::FuzzSession fuzz;
  auto& host = fuzz.host;
  fuzz.write_file("FUZZ.PAR", input);
  host.dialog_host.queue([](platform::Dialog& d) { d.user_click(wyndra::kSheetReadParams); });
  host.files.queue(fuzz.folder() + "/FUZZ.PAR");
  host.dialog_host.queue([](platform::Dialog& d) { d.user_click(wyndra::kSheetCalculate); });
  host.files.queue(fuzz.folder() + "/OUT.PAR");
  wyndra::fuzz::answer_dialogs_plainly(host, 4);
  std::string name(30, ' ');
  int name_length = 0;
  wyndra::formwiz_dispatch(fuzz.session, design_of(input), name, name_length, 0, 30);
}
