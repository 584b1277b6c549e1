// An AUTOFIB parameter file run as a batch list runs it: the design reads
// the file, starts its path on the cylinder cyl.mnd (the name the seeds
// give) and searches the friction between the stations.
#include <string>

#include "designs/axisymmetric/formwiz_commands.h"
#include "fuzz_session.h"
#include "fuzz_target.h"

namespace {

constexpr std::string_view kCylinder =
    "XRDATA   (WYNDRA AXISYMMETRIC)\n 0\n 5\n  0.0 50.0 0 0\n 20.0 50.0 0 0\n"
    "150.0 50.0 0 0\n280.0 50.0 0 0\n300.0 50.0 0 0\n 4\n-20.0   0.0 0 0\n"
    "  0.0 120.0 0 0\n300.0 120.0 0 0\n320.0   0.0 0 0\n";

}  // namespace

WYNDRA_FUZZ_TARGET(autofib_file) {
  wyndra::fuzz::FuzzSession fuzz;
  fuzz.write_file("FUZZ.PAR", input);
  fuzz.write_file("cyl.mnd", kCylinder);
  wyndra::fuzz::answer_dialogs_plainly(fuzz.host, 4);
  std::string name = "FUZZ.PAR";
  int name_length = static_cast<int>(name.size());
  wyndra::formwiz_dispatch(fuzz.session, 23, name, name_length, 1, 30);
}
