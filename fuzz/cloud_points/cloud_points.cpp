// A cloud-point file picked in the file dialog, read to replace the nodes
// (first byte 0) or appended to them.
#include "fuzz_session.h"
#include "fuzz_target.h"
#include "graphics/tools3d/tools3d.h"

WYNDRA_FUZZ_TARGET(cloud_points) {
  const wyndra::fuzz::Choice mode = wyndra::fuzz::take_choice(input, 2);
  wyndra::fuzz::FuzzSession fuzz;
  fuzz.host.files.queue(fuzz.write_file("points.csv", mode.rest));
  int status = 0;
  wyndra::read_csv_frame(fuzz.session, mode.value, status);
}
