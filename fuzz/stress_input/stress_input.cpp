// A stress input file taken by the Open button of the tube stress dialog,
// then calculated with: the pipe stress report and the summary over angles
// of the tube calculator, and the pole calculation of the pole calculator.
#include "analysis/analysis_commands.h"
#include "analysis/stress/stress_dialog.h"
#include "fuzz_session.h"
#include "fuzz_target.h"

namespace {

void press(wyndra::fuzz::FuzzSession& fuzz, int button) {
  fuzz.host.dialog_host.queue([button](wyndra::platform::Dialog& d) {
    if (d.number() == wyndra::kStressDialog) d.user_click(button);
    if (!d.ended()) d.end(wyndra::platform::id_cancel);
  });
}

void run(wyndra::fuzz::FuzzSession& fuzz, int mode, std::initializer_list<int> buttons) {
  fuzz.host.files.queue(fuzz.folder() + "/FUZZ.txt");
  press(fuzz, wyndra::kStressOpen);
  for (int button : buttons) press(fuzz, button);
  press(fuzz, wyndra::platform::id_cancel);
  fuzz.session.analysis.analysis_mode = mode;
  wyndra::stress_analysis_main(fuzz.session);
}

}  // namespace

WYNDRA_FUZZ_TARGET(stress_input) {
  wyndra::fuzz::FuzzSession fuzz;
  fuzz.write_file("FUZZ.txt", input);
  fuzz.write_file("wyndra_material_data.csv",
                  "Compos,UD_Mate,UD,3.86E10,8.27E9,0.26,4.14E9,0.45,1800,1.062E9,6.1E8,3.1E7,"
                  "1.18E8,7.2E7\n");
  run(fuzz, 1, {wyndra::kPipeStresses, wyndra::kStressSummary});
  run(fuzz, 2, {wyndra::kPipeStresses});
}
