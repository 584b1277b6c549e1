// The thickness file read back for the mandrel update: its count, the two
// lines passed over, the head line and the fixed-column records, then the
// profile grown by what was read.
#include "analysis/thickness/mandrel_growth.h"
#include "fuzz_session.h"
#include "fuzz_target.h"

WYNDRA_FUZZ_TARGET(thickness_file) {
  wyndra::fuzz::FuzzSession fuzz;
  fuzz.write_file("FUZZ.THK", input);
  std::vector<wyndra::ThicknessPoint> points;
  if (wyndra::read_thickness_points("FUZZ.THK", points) != 0) return;
  std::array<wyndra::ProfileRow, wyndra::kProfileCapacity> rows{};
  int count = 0;
  for (float x : {0.0f, 10.0f, 50.0f, 50.0f, 120.0f})
    rows[static_cast<std::size_t>(count++)] = {x, 50, 0, 0};
  wyndra::grow_profile(rows, count, points);
}
