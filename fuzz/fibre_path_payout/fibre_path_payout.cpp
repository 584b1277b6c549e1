// Create Payout as the path tools start it once a fibre path is saved: the
// fibre path file read by name with the mandrel it names, the path prepared
// (the thickness build-up on an X,R mandrel, the sphere route on a mesh),
// the payout file written as FUZZ.PAY and shown. The input holds two parts,
// cut at a line "~~~~~": the fibre path file FUZZ.FIB and the mandrel,
// written under the name in columns 2 to 31 of the path file's second line.
// The user goes along with every dialog (the thickness options as offered,
// the first band pattern).
#include <string>

#include "base/higher_layers.h"
#include "base/session.h"
#include "fuzz_session.h"
#include "fuzz_target.h"

WYNDRA_FUZZ_TARGET(fibre_path_payout) {
  const auto parts = wyndra::fuzz::split_input(input, 2);
  wyndra::fuzz::FuzzSession fuzz;
  wyndra::Session& session = fuzz.session;
  fuzz.write_file("FUZZ.FIB", parts[0]);
  fuzz.write_file(
      wyndra::fuzz::named_file(parts[0], 1, 1, 30, "FUZZ.MND", {"FUZZ.FIB", "FUZZ.PAY"}), parts[1]);
  session.program.fibre_file_name = "FUZZ.FIB";
  fuzz.host.files.queue(fuzz.folder() + "/FUZZ.PAY");
  wyndra::fuzz::answer_dialogs_plainly(fuzz.host, 12);
  int status = 0;
  wyndra::run_create_payout(session, 1, 1, 0, status);
}
