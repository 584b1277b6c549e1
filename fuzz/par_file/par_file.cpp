// A Formwiz parameter file read into its design's sheet or dialog, then the
// design calculated from it as the user would: the design is the one the
// file's tag names (pipe, joining path, tapered shaft, hoop, multi-hoop,
// multi-layer pipe). Sheets save their results as OUT.PAR and the first
// band pattern is taken.
#include <string>

#include "designs/axisymmetric/formwiz_commands.h"
#include "designs/axisymmetric/framework/formwiz_sheet.h"
#include "designs/axisymmetric/multihoop_design.h"
#include "designs/axisymmetric/multipipe_design.h"
#include "fuzz_session.h"
#include "fuzz_target.h"

namespace {

namespace platform = wyndra::platform;

// The design type code a tag opens, as the Formwiz menu would.
int design_of(std::string_view input) {
  if (input.starts_with("JPIPE")) return 13;
  if (input.starts_with("TPIPE")) return 18;
  if (input.starts_with("HOOP")) return 10;
  if (input.starts_with("EMHOOP")) return 22;
  if (input.starts_with("MHOOP")) return 11;
  if (input.starts_with("MPIPE")) return 19;
  return 4;
}

void queue_sheet(wyndra::fuzz::FuzzSession& fuzz) {
  auto& host = fuzz.host;
  wyndra::fuzz::click_in_next_dialog(host, wyndra::kSheetReadParams);
  host.files.queue(fuzz.folder() + "/FUZZ.PAR");
  wyndra::fuzz::click_in_next_dialog(host, wyndra::kSheetCalculate);
  host.files.queue(fuzz.folder() + "/OUT.PAR");
}

// The multi-hoop dialog: Open, then Calculate (not saved).
void queue_multihoop(wyndra::fuzz::FuzzSession& fuzz) {
  fuzz.host.dialog_host.queue([](platform::Dialog& d) {
    d.user_click(wyndra::multihoop_id::open);
    d.user_click(wyndra::multihoop_id::calculate);
  });
  fuzz.host.files.queue(fuzz.folder() + "/FUZZ.PAR");
}

// The multi-layer pipe dialog: Open (an earlier form converted), Calculate
// (Update), Exit.
void queue_multipipe(wyndra::fuzz::FuzzSession& fuzz, bool earlier_form) {
  fuzz.host.dialog_host.queue([](platform::Dialog& d) {
    d.user_click(wyndra::multipipe_id::open);
    d.user_click(wyndra::multipipe_id::calculate);
    d.user_click(wyndra::multipipe_id::exit);
  });
  if (earlier_form) wyndra::fuzz::click_in_next_dialog(fuzz.host, 3);  // Yes
  fuzz.host.files.queue(fuzz.folder() + "/FUZZ.PAR");
}

}  // namespace

WYNDRA_FUZZ_TARGET(par_file) {
  wyndra::fuzz::FuzzSession fuzz;
  fuzz.write_file("FUZZ.PAR", input);
  const int type = design_of(input);
  if (type == 11 || type == 22) {
    queue_multihoop(fuzz);
  } else if (type == 19) {
    queue_multipipe(fuzz, input.starts_with("MPIPE1"));
  } else {
    queue_sheet(fuzz);
  }
  wyndra::fuzz::answer_dialogs_plainly(fuzz.host, 4);
  std::string name(30, ' ');
  int name_length = 0;
  wyndra::formwiz_dispatch(fuzz.session, type, name, name_length, 0, 30);
}
