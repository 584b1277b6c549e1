// The scene the 3D window tests open: an X,R cylinder of radius 50 and length
// 100 read from a mandrel file in the test's folder, and a payout of one
// circuit of 8 records whose fibre points lie on it and whose eyes stand 25
// further out and 10 further along x.
#pragma once

#include <cmath>
#include <cstddef>
#include <filesystem>
#include <fstream>

#include "base/session.h"
#include "mandrel/mandrel_reader.h"

namespace wyndra::platform::qt::testing {

inline void load_cylinder_scene(Session& session, const std::filesystem::path& folder) {
  std::ofstream(folder / "cyl.mnd") << "XRDATA\n0\n2\n0 50.0 0 0\n100.0 50.0 0 0\n2\n-10 80 0 0\n"
                                       "210 80 0 0\n";
  session.mandrel.mandrel_file_name = "cyl.mnd";
  session.mandrel.NOELEM = 36;
  int ask = 0;
  int status = 0;
  read_mnd(session, 0, ask, status);
  for (int k = 1; k <= 8; ++k) {
    const double a = 0.3 * k;
    const double x = 10 + 10.0 * k;
    session.payout.path_xyz[static_cast<std::size_t>(2 * k - 1)] = {x, 50 * std::sin(a),
                                                                    50 * std::cos(a)};
    session.payout.path_normal[static_cast<std::size_t>(2 * k - 1)] = {0, std::sin(a), std::cos(a)};
    session.payout.path_xyz[static_cast<std::size_t>(2 * k)] = {x + 10, 75 * std::sin(a),
                                                                75 * std::cos(a)};
  }
  session.payout.circuit_table[1] = {1, 16};
  session.payout.path_count = 1;
  session.payout.band_width = 6;
  session.payout.file.payout_clearance = 25;
  session.program.view_2d.shown_winding = 4;
}

}  // namespace wyndra::platform::qt::testing
