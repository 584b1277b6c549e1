// The check of the current payout file ("Test3"): header, annotations and
// every point with its machine axis values.
#include "fuzz_session.h"
#include "fuzz_target.h"
#include "post/payout_file_check.h"

WYNDRA_FUZZ_TARGET(payout_check) {
  wyndra::fuzz::FuzzSession fuzz;
  fuzz.write_file("FUZZ.PAY", input);
  fuzz.session.program.payout_file_name = "FUZZ.PAY";
  wyndra::payout_file_check(fuzz.session);
}
