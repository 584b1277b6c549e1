// The mandrel reader by name, whatever the file's kind: XRDATA, SECTION and
// SECTIONS, SPINE_MND and SPINE_PTS, FETXT and MORVA (.FLE), with the point
// database the X,R reader builds. A question to try another name is
// answered No.
#include "fuzz_session.h"
#include "fuzz_target.h"
#include "mandrel/mandrel_reader.h"

WYNDRA_FUZZ_TARGET(mandrel_file) {
  wyndra::fuzz::FuzzSession fuzz;
  fuzz.write_file("FUZZ.MND", input);
  fuzz.session.mandrel.mandrel_file_name = "FUZZ.MND";
  fuzz.session.mandrel.NOELEM = 36;
  int ask_name = 0;
  int status = 0;
  wyndra::read_mnd(fuzz.session, 0, ask_name, status);
}
