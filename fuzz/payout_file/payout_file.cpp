// The whole-file payout reader, as the payout views and Create Payout load a
// payout file by name: header, header variables and every point record into
// the fibre path store.
#include "fuzz_session.h"
#include "fuzz_target.h"
#include "payout/payout_reader.h"

WYNDRA_FUZZ_TARGET(payout_file) {
  wyndra::fuzz::FuzzSession fuzz;
  fuzz.write_file("FUZZ.PAY", input);
  fuzz.session.program.payout_file_name = "FUZZ.PAY";
  wyndra::read_pay(fuzz.session, wyndra::kReadPayAll);
}
