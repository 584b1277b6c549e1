#include "payout/payout_emitter.h"

#include <gtest/gtest.h>

#include <cmath>

#include "emitter_fixture.h"
#include "path/helix_segments.h"
#include "path/kernel_status.h"
#include "path/turnaround_kernel.h"

namespace wyndra {
namespace {

using testing::point_records;

const Vec3 kZero{0, 0, 0};

class EmitterTest : public testing::EmitterFixture {};

TEST_F(EmitterTest, FixedClearanceEyeAndFreeLength) {
  settings().clearance_distance = 50;
  Vec3 eye{};
  ASSERT_EQ(
      emit_path_point(session_, eye, kEmitWrite, {10, 0, 100}, {0, 0, 1}, {0, 0, 1}, kZero, kZero),
      kEmitWritten);
  EXPECT_EQ(eye, (Vec3{10, 0, 150}));
  const auto all = lines();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0],
            "  0.10000E+02  0.00000E+00  0.10000E+03  0.0000000  0.0000000  1.0000000"
            "  0.0000000  0.0000000  1.0000000");
  EXPECT_EQ(all[1], "  0.10000E+02  0.00000E+00  0.15000E+03  0.50000E+02  0.00000E+00");
}

TEST_F(EmitterTest, ClosePointsAreSkippedUnlessKept) {
  Vec3 eye{};
  emit_path_point(session_, eye, kEmitWrite, {0, 0, 50}, {1, 0, 0}, {0, 0, 1}, kZero, kZero);
  EXPECT_EQ(emit_path_point(session_, eye, kEmitWrite, {0.009, 0, 50}, {1, 0, 0}, {0, 0, 1}, kZero,
                            kZero),
            kEmitSkipped);
  EXPECT_EQ(session_.payout.emitter.emitted_point_count, 1);
  settings().keep_close_points = 1;
  EXPECT_EQ(emit_path_point(session_, eye, kEmitWrite, {0.009, 0, 50}, {1, 0, 0}, {0, 0, 1}, kZero,
                            kZero),
            kEmitWritten);
  EXPECT_NEAR(session_.payout.emitter.circuit_fibre_length, 0.009, 1e-12);
  // Flag 1 only computes; flag 2 writes without adding to the circuit length.
  EXPECT_EQ(emit_path_point(session_, eye, kEmitComputeOnly, {5, 0, 50}, {1, 0, 0}, {0, 0, 1},
                            kZero, kZero),
            kEmitComputed);
  EXPECT_EQ(emit_path_point(session_, eye, 2, {5, 0, 50}, {1, 0, 0}, {0, 0, 1}, kZero, kZero),
            kEmitWritten);
  EXPECT_NEAR(session_.payout.emitter.circuit_fibre_length, 0.009, 1e-12);
  EXPECT_EQ(point_records(lines()).size(), 3u);
}

TEST_F(EmitterTest, PlacementRotatesThenTranslates) {
  settings().clearance_distance = 10;
  Vec3 eye{};
  // A quarter turn about X takes +Y onto +Z.
  emit_path_point(session_, eye, kEmitWrite, {0, 50, 0}, {0, 1, 0}, {0, 1, 0}, {100, 0, 0},
                  {1.5707963267948966, 0, 0});
  EXPECT_NEAR(eye[0], 100, 1e-9);
  EXPECT_NEAR(eye[1], 0, 1e-9);
  EXPECT_NEAR(eye[2], 60, 1e-9);
}

TEST_F(EmitterTest, ModesWithoutAnEyeWriteNothingAndWarnOncePerFile) {
  struct Case {
    int mode;
    Vec3 p;
  };
  for (const Case c : {Case{9, {0, 0, 50}}, Case{13, {0, 0, 50}}, Case{10, {0, 0, 150}}}) {
    start_payout_emission(session_.payout.emitter);
    settings().clearance_mode_word = c.mode;
    settings().clearance_distance = 100;
    const auto boxes = host_.dialog_host.boxes.size();
    for (int i = 0; i < 3; ++i) {
      Vec3 eye{7, 7, 7};
      EXPECT_EQ(emit_path_point(session_, eye, kEmitWrite, {double(i), c.p[1], c.p[2]}, {0, 0, 1},
                                {0, 0, 1}, kZero, kZero),
                kEmitNoEye)
          << c.mode;
      EXPECT_EQ(eye, (Vec3{7, 7, 7}));
    }
    EXPECT_EQ(host_.dialog_host.boxes.size(), boxes + 1) << c.mode;
  }
  EXPECT_TRUE(lines().empty());
}

TEST_F(EmitterTest, SphereEyeFromInside) {
  settings().clearance_mode_word = 10;
  settings().clearance_distance = 100;
  Vec3 eye{};
  ASSERT_EQ(
      emit_path_point(session_, eye, kEmitWrite, {0, 0, 50}, {0, 0, 1}, {0, 0, 1}, kZero, kZero),
      kEmitWritten);
  EXPECT_EQ(eye, (Vec3{0, 0, 100}));
  EXPECT_EQ(point_records(lines()).front().free_length, 50);
}

TEST_F(EmitterTest, CylinderEyeIsHeldOnTheEndPlane) {
  settings().clearance_mode_word = 5;
  settings().clearance_distance = 100;
  settings().end_plane_x = {-20, 20};
  Vec3 eye{};
  emit_path_point(session_, eye, kEmitWrite, {10, 0, 50}, {0.6, 0, 0.8}, {0, 0, 1}, kZero, kZero);
  EXPECT_NEAR(eye[0], 20, 1e-12);
  EXPECT_NEAR(eye[2], 50 + 10 / 0.6 * 0.8, 1e-9);
  EXPECT_NEAR(point_records(lines()).front().free_length, 10 / 0.6, 1e-3);
}

TEST_F(EmitterTest, SpineFrameBetweenPointsIsOrthonormal) {
  MandrelState& m = session_.mandrel;
  m.spine_stations = {0, 100};
  m.node_xyz[0] = {0, 0, 0};
  m.node_xyz[1] = {60, 0, 80};  // the spine climbs
  const double c = 0.6, s = 0.8;
  m.spine_frames = {Mat3{c, 0, s, 0, 1, 0, -s, 0, c}, Mat3{c, 0, s, 0, 1, 0, -s, 0, c}};
  Mat3 f;
  Vec3 origin;
  spine_frame_at(m, 50, f, origin);
  EXPECT_NEAR(origin[0], 30, 1e-12);
  for (int a = 0; a < 3; ++a)
    for (int b = 0; b < 3; ++b) {
      double dot = 0;
      for (int k = 0; k < 3; ++k) dot += f[3 * a + k] * f[3 * b + k];
      EXPECT_NEAR(dot, a == b ? 1 : 0, 1e-12) << a << b;
    }
}

// Winds helix, turnaround and helix on a cylinder of radius 50 in each
// clearance mode and checks every eye written against its surface.
TEST_F(EmitterTest, EveryEyeLiesOnItsClearanceSurfaceAheadOfTheFibre) {
  struct Case {
    int mode;
    double clearance;
  };
  MandrelState& m = session_.mandrel;
  m.envelope_count = 2;
  m.envelope_profile[0] = {-1000, 120};
  m.envelope_profile[1] = {1000, 120};
  for (const Case c : {Case{0, 40}, Case{3, 0}, Case{5, 120}, Case{10, 2000}}) {
    ASSERT_TRUE(writer_.open(path_));
    start_payout_emission(session_.payout.emitter);
    settings().clearance_mode_word = c.mode;
    settings().clearance_distance = c.clearance;
    settings().end_plane_x = {-1000, 1000};
    double x = 0, phi = 0, alpha = 45, part = 0;
    ASSERT_EQ(
        wind_helix_segment(session_, x, phi, 45, 45, 300, 50, 50, 1, 1, kZero, kZero, 1, 1, part),
        kPieceDone);
    ASSERT_EQ(TURN(session_, x, 1, 50, 0.25, phi, alpha, 90, 5, kZero, kZero, 1, 1), kPieceDone);
    alpha = 90;
    ASSERT_EQ(TURN(session_, x, -1, 50, 0.25, phi, alpha, 45, 5, kZero, kZero, 1, 1), kPieceDone);
    ASSERT_EQ(
        wind_helix_segment(session_, x, phi, 45, 45, -300, 50, 50, 1, 1, kZero, kZero, 1, 1, part),
        kPieceDone);
    const auto records = point_records(lines());
    ASSERT_GT(records.size(), 50u);
    for (const auto& r : records) {
      Vec3 v{r.eye[0] - r.point[0], r.eye[1] - r.point[1], r.eye[2] - r.point[2]};
      const double ahead = v[0] * r.direction[0] + v[1] * r.direction[1] + v[2] * r.direction[2];
      EXPECT_GT(ahead, 0) << c.mode;
      const double radial = std::hypot(r.eye[1], r.eye[2]);
      // Five significant digits in the file: allow a unit of the fifth digit on each side.
      const double tolerance = 1e-4 * (std::hypot(r.eye[0], radial) + std::hypot(r.point[0], 50.0));
      switch (c.mode) {
        case 0:
          EXPECT_NEAR(std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]), 40, tolerance);
          break;
        case 3:
        case 5:
          EXPECT_NEAR(radial, 120, tolerance) << c.mode;
          break;
        case 10:
          EXPECT_NEAR(std::hypot(r.eye[0], radial), 2000, tolerance);
          break;
      }
    }
  }
}

}  // namespace
}  // namespace wyndra
