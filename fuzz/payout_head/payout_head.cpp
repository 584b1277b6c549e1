// A payout head definition file in the program folder, as "/head" names it:
// a CUSTOM list of cylinders or a STANDARD head.
#include "graphics/gl/payout_head.h"
#include "fuzz_session.h"
#include "fuzz_target.h"

WYNDRA_FUZZ_TARGET(payout_head) {
  wyndra::fuzz::FuzzSession fuzz;
  fuzz.write_file("fuzz_payhead_def.txt", input);
  wyndra::read_payout_head_file(fuzz.session, "fuzz_payhead_def.txt");
}
