// The DXF conversion by name, as the spar designs start it, in both modes:
// an X,R profile (layers MAN and ENV, opened in the editor afterwards) and a
// spar section (SEC and SNV, resampled into an outline). The mandrel file
// name is asked for and not given, and the editor is closed at once.
#include "fuzz_session.h"
#include "fuzz_target.h"
#include "mandrel/mandrel_commands.h"

WYNDRA_FUZZ_TARGET(dxf_file) {
  for (const int mode : {0, 1}) {
    wyndra::fuzz::FuzzSession fuzz;
    fuzz.write_file("FUZZ.DXF", input);
    fuzz.session.mandrel.dxf_file_name = "FUZZ.DXF";
    int status = 0;
    wyndra::EXTDXF(fuzz.session, mode, status);
  }
}
