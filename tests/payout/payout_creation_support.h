#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "../path/path_test_support.h"
#include "base/vector_math.h"
#include "payout/creation/eye_placement.h"
#include "payout/creation/payout_run.h"

namespace wyndra::testing {

// A session on the X,R cylinder of radius 50 (envelope at radius 80) with
// the current circuit set straight into the store.
class PayoutCreationFixture : public PathFixture {
 protected:
  void SetUp() override { read_cylinder(60, kRadius, 200); }

  // Circuit 1 of the points, of the winding type, starting along start.
  void set_path(const std::vector<Vec3>& points, int type, const Vec3& start) {
    PayoutState& path = session.payout;
    path.path_count = 1;
    path.circuit_table[1] = {1, static_cast<int>(points.size())};
    for (std::size_t i = 0; i < points.size(); ++i) {
      path.path_xyz[i + 1] = points[i];
      path.path_element[i + 1] = 1;
    }
    path.circuit_start_dir[1] = start;
    session.program.winding_type = type;
  }

  // The point at axial x and angle theta (radians, atan2(Z, Y)) on radius r.
  static Vec3 at(double x, double theta, double r = kRadius) {
    return {x, r * std::cos(theta), r * std::sin(theta)};
  }

  const Vec3& eye(const PayoutRun& run, int i) const {
    return session.payout.path_xyz[static_cast<std::size_t>(run.eye_base + i)];
  }
  int boxes_of(int n) const {
    const auto texts = box_texts();
    return static_cast<int>(std::count(texts.begin(), texts.end(), get_message_utf8(session, n)));
  }
  // Boxes of message n naming the file.
  int boxes_of(int n, const std::string& file) const {
    const auto texts = box_texts();
    return static_cast<int>(
        std::count(texts.begin(), texts.end(), get_message_utf8(session, n) + " " + file));
  }

  static constexpr double kRadius = 50;
};

}  // namespace wyndra::testing
