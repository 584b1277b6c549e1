// The current payout file read back by "Apply Adjusment to PAY file", with
// two pending moves: one at the payout point (0, 0, 10), one at (5, 0, 10).
#include "fuzz_session.h"
#include "fuzz_target.h"
#include "graphics/tools3d/tools3d.h"

WYNDRA_FUZZ_TARGET(pay_adjustments) {
  wyndra::fuzz::FuzzSession fuzz;
  fuzz.write_file("FUZZ.pay", input);
  wyndra::Session& session = fuzz.session;
  auto& path = session.payout;
  for (int k = 1; k <= 3; ++k) {
    path.path_xyz[static_cast<std::size_t>(2 * k - 1)] = {5.0 * (k - 1), 0, 0};
    path.path_xyz[static_cast<std::size_t>(2 * k)] = {5.0 * (k - 1), 0, 10};
  }
  path.circuit_table[1] = {1, 6};
  path.path_count = 1;
  session.program.display_mode = 4;
  session.program.payout_file_name = "FUZZ.pay";
  auto& tools = session.graphics.gl3d.tools;
  tools.selected_points[0] = {.point = 1};
  tools.selected_points[1] = {.point = 2};
  tools.selected_point_count = 2;
  wyndra::adjust_payout_point(session, 1, 2.0);
  wyndra::adjust_payout_point(session, 2, -1.0);
  int status = 0;
  wyndra::apply_pay_adjustments(session, status);
}
