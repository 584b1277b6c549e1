// The points of an IGES file by bare name, grouped the three ways the IGES
// command offers: sections across X into "sections.mnd", an axisymmetric
// profile and a duct spine in the plane Z = 0. The report is shown in the
// scripted host's text editor.
#include "fuzz_session.h"
#include "fuzz_target.h"
#include "mandrel/mandrel_commands.h"

WYNDRA_FUZZ_TARGET(iges_file) {
  for (const int mode : {1, 3, 4}) {
    wyndra::fuzz::FuzzSession fuzz;
    fuzz.write_file("FUZZ.IGS", input);
    int status = 0;
    wyndra::iges_point_import(fuzz.session, "FUZZ.IGS", "report.txt", mode, status);
  }
}
