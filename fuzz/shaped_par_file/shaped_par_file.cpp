// A parameter file of a shaped-part design read into its sheet, then the
// design calculated from it as the user would: the elbow for a file whose
// tag begins "ELBOW", else the flat plate. The plate's questions are
// answered Yes to loading and No to saving; the elbow saves as OUT.PAR. A
// hoop plate winding is given no second payout file.
#include <string>

#include "designs/axisymmetric/formwiz_commands.h"
#include "designs/axisymmetric/framework/formwiz_sheet.h"
#include "designs/shaped/formwiz_shaped.h"
#include "fuzz_session.h"
#include "fuzz_target.h"

namespace {

constexpr int kYes = 3;
constexpr int kNo = 2;

}  // namespace

WYNDRA_FUZZ_TARGET(shaped_par_file) {
  wyndra::fuzz::FuzzSession fuzz;
  wyndra::connect_shaped_designers(fuzz.session);
  fuzz.write_file("FUZZ.PAR", input);
  const bool elbow = input.starts_with("ELBOW");
  wyndra::fuzz::click_in_next_dialog(fuzz.host, wyndra::kSheetReadParams);
  if (!elbow) wyndra::fuzz::click_in_next_dialog(fuzz.host, kYes);
  fuzz.host.files.queue(fuzz.folder() + "/FUZZ.PAR");
  wyndra::fuzz::click_in_next_dialog(fuzz.host, wyndra::kSheetCalculate);
  if (elbow) {
    fuzz.host.files.queue(fuzz.folder() + "/OUT.PAR");
  } else {
    wyndra::fuzz::click_in_next_dialog(fuzz.host, kNo);
  }
  wyndra::fuzz::answer_dialogs_plainly(fuzz.host, 4);
  std::string name(30, ' ');
  int name_length = 0;
  wyndra::formwiz_dispatch(fuzz.session, elbow ? 1 : 2, name, name_length, 0, 30);
}
