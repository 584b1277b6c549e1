#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/higher_layers.h"
#include "gl3d_fixture.h"

namespace wyndra {
namespace {

using testing::Gl3dFixture;

// The path tools' lists in the 3D window of a fibre path on the cylinder of
// radius 50 from X 0 to 100.
class PathToolListsTest : public Gl3dFixture {
 protected:
  void SetUp() override {
    read_cylinder_mandrel();
    session.program.opengl_on = 1;
    advanced_graphics_build(session, 2);
    ASSERT_TRUE(gl_window_open(session));
  }
  // A helix of n points on the cylinder, round the top (+Z).
  void helix(int n) {
    PayoutState& path = session.payout;
    for (int k = 1; k <= n; ++k) {
      const double a = -0.6 + 1.2 * (k - 1) / (n - 1);
      path.path_xyz[static_cast<std::size_t>(k)] = {20 + 60.0 * (k - 1) / (n - 1), 50 * std::sin(a),
                                                    50 * std::cos(a)};
    }
    path.path_count = 1;
    path.circuit_table[1] = {1, n};
  }
  template <class Test>
  int pixels_near(const Vec3& p, Test test) {
    forget_frame();
    const auto at = projected(p);
    int n = 0;
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx) n += test(pixel(at[0] + dx, at[1] + dy));
    return n;
  }
};

bool cyan(const std::array<int, 3>& c) {
  return c[1] > 60 && c[2] > 60 && c[0] < std::min(c[1], c[2]) / 2;
}
bool green_dominant(const std::array<int, 3>& c) {
  return c[1] > 40 && c[1] > 2 * c[0] && c[1] > 2 * c[2];
}

TEST_F(PathToolListsTest, TheToolsPathShowsInCyanAfterEveryPress) {
  helix(9);
  const Vec3 middle = session.payout.path_xyz[5];
  EXPECT_EQ(pixels_near(middle, cyan), 0);
  fibre_path_display_list(session);
  EXPECT_GT(find_display_list(session, "Fibre Path"), 0);
  EXPECT_GT(pixels_near(middle, cyan), 0);
  EXPECT_EQ(log_text().find("gl error"), std::string::npos) << log_text();
}

TEST_F(PathToolListsTest, TheStartDataArrowPointsAlongTheStartDirection) {
  const Vec3 p{50, 0, 50};
  const Vec3 d{1, 0, 0};
  EXPECT_EQ(pixels_near({75, 0, 50}, green_dominant), 0);
  start_data_display_list(session, p, d);
  const int entry = find_display_list(session, "Start Data");
  ASSERT_GT(entry, 0);
  EXPECT_EQ(session.graphics.gl3d.registry.entries[static_cast<std::size_t>(entry)].colour,
            (GlColour{0, 1, 0}));
  // The shaft along X from the point and the cone's base are green; nothing
  // beyond the tip.
  EXPECT_GT(pixels_near({75, 0, 50}, green_dominant), 0);
  EXPECT_GT(pixels_near({92, 0, 50}, green_dominant), 0);
  EXPECT_EQ(pixels_near({110, 0, 50}, green_dominant), 0);
  EXPECT_EQ(log_text().find("gl error"), std::string::npos) << log_text();
}

}  // namespace
}  // namespace wyndra
