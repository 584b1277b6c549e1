// An STL file, ASCII or binary, imported both ways: as the mesh mandrel
// (picked in the file chooser, its nodes merged, the mandrel file's name
// asked for and not given) and as the 3D window's static scene, named by the
// machine configuration in the program folder. The scale and datum prompts
// are left with Cancel: scale 1, datum 0.
#include "fuzz_session.h"
#include "fuzz_target.h"
#include "mandrel/mandrel_commands.h"

WYNDRA_FUZZ_TARGET(stl_file) {
  for (const int flag : {1, 0}) {
    wyndra::fuzz::FuzzSession fuzz;
    const std::string path = fuzz.write_file("FUZZ.STL", input);
    if (flag != 0)
      fuzz.host.files.queue(path);
    else
      fuzz.session.mandrel.scene_stl_file = "FUZZ.STL";
    int status = 0;
    wyndra::stl_import(fuzz.session, flag, status);
  }
}
