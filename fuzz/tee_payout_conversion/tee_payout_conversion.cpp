// A pipe (or tee) payout file converted onto a tee: the input is the payout
// file, then the tee mandrel FUZZ.MND (fuzz::split_input). The first byte
// chooses the spherical clearance; the circuits, radius and offset prompts
// keep the values they show.
#include "designs/shaped/tee/pipe_payout_conversion.h"
#include "fuzz_session.h"
#include "fuzz_target.h"

WYNDRA_FUZZ_TARGET(tee_payout_conversion) {
  wyndra::fuzz::FuzzSession fuzz;
  const auto choice = wyndra::fuzz::take_choice(input, 2);
  const auto parts = wyndra::fuzz::split_input(choice.rest, 2);
  fuzz.write_file("FUZZ.PAY", parts[0]);
  fuzz.write_file("FUZZ.MND", parts[1]);
  fuzz.host.files.queue(fuzz.folder() + "/FUZZ.PAY");
  fuzz.host.files.queue(fuzz.folder() + "/FUZZ.MND");
  const bool sphere = choice.value == 1;
  for (int i = 0; i < 4; ++i) {
    fuzz.host.dialog_host.queue([sphere](wyndra::platform::Dialog& d) {
      // The question answers by its buttons (3 Yes, 2 No); prompts cancel.
      if (d.find(1007) != nullptr)
        d.user_click(sphere ? 3 : 2);
      else
        d.user_click(wyndra::platform::id_cancel);
    });
  }
  int status = 0;
  wyndra::convert_pipe_payfile(fuzz.session, status);
}
