/*
 * Runs a Formwiz design from a parameter file without a user by laying down the user's answers
 * beforehand. The input's leading tag picks the design type, and the type picks which clicks and
 * file names are queued on the fake host. Only then does the dispatcher run, so the queues must be
 * filled in the order the design asks.
 */
#include "formwiz_design.h"

#include <string>

#include "designs/axisymmetric/formwiz_commands.h"
#include "designs/axisymmetric/framework/formwiz_sheet.h"
#include "designs/axisymmetric/multihoop_design.h"
#include "designs/axisymmetric/multipipe_design.h"

namespace wyndra::fuzz {
namespace {

// The design type code a tag opens, as the Formwiz menu would.
int design_of(std::string_view input) {
  if (input.starts_with("JPIPE")) return 13;
  if (input.starts_with("TPIPE")) return 18;
  if (input.starts_with("HOOP")) return 10;
  if (input.starts_with("EMHOOP")) return 22;
  if (input.starts_with("MHOOP")) return 11;
  if (input.starts_with("MPIPE")) return 19;
  // Any other text, empty input included, opens type 4.
  return 4;
}

int queue_sheet(FuzzSession& fuzz) {
  auto& host = fuzz.host;
  click_in_next_dialog(host, kSheetReadParams);
  host.files.queue(fuzz.folder() + "/FUZZ.PAR");
  click_in_next_dialog(host, kSheetCalculate);
  host.files.queue(fuzz.folder() + "/OUT.PAR");
  // Counts both choosers: FUZZ.PAR to read and OUT.PAR to save.
  return 2;
}

// The multi-hoop dialog: Open, then Calculate (not saved).
int queue_multihoop(FuzzSession& fuzz) {
  fuzz.host.dialog_host.queue([](platform::Dialog& d) {
    d.user_click(multihoop_id::open);
    d.user_click(multihoop_id::calculate);
  });
  fuzz.host.files.queue(fuzz.folder() + "/FUZZ.PAR");
  return 1;
}

// The multi-layer pipe dialog: Open (an earlier form converted), Calculate
// (Update), Exit.
int queue_multipipe(FuzzSession& fuzz, bool earlier_form) {
  fuzz.host.dialog_host.queue([](platform::Dialog& d) {
    d.user_click(multipipe_id::open);
    d.user_click(multipipe_id::calculate);
    d.user_click(multipipe_id::exit);
  });
  if (earlier_form) click_in_next_dialog(fuzz.host, 3);  // Yes
  fuzz.host.files.queue(fuzz.folder() + "/FUZZ.PAR");
  return 1;
}

}  // namespace

// Returns how many file choosers were given answers; fewer requests on the host afterwards mean
// the design stopped early and left answers queued.
int run_formwiz_design(FuzzSession& fuzz, std::string_view input) {
  fuzz.write_file("FUZZ.PAR", input);
  const int type = design_of(input);
  int files = 0;
  if (type == 11 || type == 22) {
    files = queue_multihoop(fuzz);
  } else if (type == 19) {
    files = queue_multipipe(fuzz, input.starts_with("MPIPE1"));
  } else {
    files = queue_sheet(fuzz);
  }
  // Queued last, so these plain answers come behind the clicks meant for particular dialogs.
  answer_dialogs_plainly(fuzz.host, 4);
  std::string name(30, ' ');
  int name_length = 0;
  formwiz_dispatch(fuzz.session, type, name, name_length, 0, 30);
  return files;
}

}  // namespace wyndra::fuzz
