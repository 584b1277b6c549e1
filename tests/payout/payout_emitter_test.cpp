#include "payout/payout_emitter.h"
#include "base/written_digits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/catalogue.h"
#include "emitter_fixture.h"
#include "path/helix_segments.h"
#include "path/kernel_status.h"
#include "path/turnaround_kernel.h"
#include "payout/payout_reader.h"
#include "payout/payout_writer.h"
#include "post/config/sm_reader.h"

namespace wyndra {
namespace {

using testing::annotation_lines;
using testing::point_records;
using testing::ReadRecord;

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

// The cylinder mode's pin plunge takes its four values from the machine
// configuration: beyond either X limit the eye comes in by the plunge value,
// unless the plunged eye would cross back over the limit (then the cylinder
// eye and an "ANR10" marker).
TEST_F(EmitterTest, CylinderEyePlungesBeyondTheConfiguredLimits) {
  const std::filesystem::path config = folder_ / "pin.sm";
  std::ofstream(config) << "Pin plunge\n$PW-PIN-PLUNGE-OPT=1\n$PW-PIN-PLUNGE-VALU=20\n"
                           "$PW-PIN-PLUNGE-XLIM1=0\n$PW-PIN-PLUNGE-XLIM2=100\n";
  std::FILE* stream = std::fopen(config.c_str(), "rb");
  ASSERT_NE(stream, nullptr);
  ASSERT_EQ(read_sm_file(session_, stream), 0);
  settings().clearance_mode_word = 2;
  settings().clearance_distance = 100;
  const Vec3 up{0, 0, 1};
  const struct {
    Vec3 point, direction, eye;
    double free_length;
  } cases[] = {
      {{50, 0, 50}, up, {50, 0, 100}, 50},                  // between the limits: the cylinder
      {{-10, 0, 50}, up, {-10, 0, 80}, 30},                 // below the first limit: plunged
      {{150, 0, 50}, up, {150, 0, 80}, 30},                 // above the second
      {{30, 0, 50}, {-0.6, 0, 0.8}, {-7.5, 0, 100}, 62.5},  // plunged would cross back
  };
  for (const auto& c : cases) {
    Vec3 eye{};
    ASSERT_EQ(emit_path_point(session_, eye, kEmitWrite, c.point, c.direction, up, kZero, kZero),
              kEmitWritten);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(eye[i], c.eye[i], 1e-9) << c.point[0];
  }
  const auto all = lines();
  const auto records = point_records(all);
  ASSERT_EQ(records.size(), std::size(cases));
  for (std::size_t i = 0; i < records.size(); ++i)
    EXPECT_NEAR(records[i].free_length, cases[i].free_length, 1e-3) << i;
  EXPECT_EQ(annotation_lines(all), std::vector<std::string>{"ANR10"});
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

// Half a unit of the fifth significant digit: how far a value written E13.5
// may lie from the one computed.
double e13_5_error(double v) {
  return ::wyndra::half_last_digit(v, 5);
}

double sum_error(const Vec3& v) {
  return e13_5_error(v[0]) + e13_5_error(v[1]) + e13_5_error(v[2]);
}

// Winds helix, turnaround and helix on a cylinder of radius 50 at 45 degrees
// in each clearance mode into a payout file headed by RHED with its record
// count, reads it back with read_pay, and checks every eye written against
// its surface.
TEST_F(EmitterTest, EveryEyeLiesOnItsClearanceSurfaceAheadOfTheFibre) {
  struct Case {
    int mode;
    double clearance;
  };
  constexpr int kType = 46;  // the emitter's records carry the normal
  MandrelState& m = session_.mandrel;
  m.envelope_count = 2;
  m.envelope_profile[0] = {-1000, 120};
  m.envelope_profile[1] = {1000, 120};
  const auto wind = [&] {
    start_payout_emission(session_.payout.emitter);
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
  };
  for (const Case c : {Case{0, 40}, Case{3, 0}, Case{5, 120}, Case{10, 2000}}) {
    SCOPED_TRACE(c.mode);
    settings().clearance_mode_word = c.mode;
    settings().clearance_distance = c.clearance;
    settings().end_plane_x = {-1000, 1000};
    // A first pass counts the records the header states.
    ASSERT_TRUE(writer_.open(path_));
    wind();
    const int count = session_.payout.emitter.emitted_point_count;
    ASSERT_TRUE(writer_.open(path_));
    session_.program.reapay_count = 0;
    const PayoutHeader header{.no_passes = 1,
                              .clearance = 120,
                              .band_width = 6.35f,
                              .angt = 360,
                              .point_count = count,
                              .mandrel_name = "CYL50.MND",
                              .type = kType,
                              .circuit_fibre_length = session_.payout.emitter.circuit_fibre_length};
    ASSERT_TRUE(RHED(session_, writer_, header, nullptr));
    wind();
    ASSERT_EQ(session_.payout.emitter.emitted_point_count, count);
    const auto all = lines();

    // The body follows the type and parameter records, the header variables
    // and the point count.
    std::size_t body = 3;
    while (body < all.size() && all[body].starts_with('$')) ++body;
    ASSERT_LT(body, all.size());
    EXPECT_EQ(std::stoi(all[body]), count);
    const auto records = point_records({all.begin() + static_cast<long>(body) + 1, all.end()});
    ASSERT_EQ(static_cast<int>(records.size()), count);
    ASSERT_GT(count, 50);

    session_.program.payout_file_name = path_;
    ASSERT_EQ(read_pay(session_, kReadPayAll), 0);
    const PayoutState& store = session_.payout;
    ASSERT_EQ(store.circuit_table[static_cast<std::size_t>(store.path_count)].count, 2 * count);
    for (std::size_t k = 0; k < records.size(); ++k) {
      const ReadRecord& r = records[k];
      const Vec3& p = store.path_xyz[2 * k + 1];
      const Vec3& eye = store.path_xyz[2 * k + 2];
      ASSERT_EQ(p, r.point) << k;
      ASSERT_EQ(eye, r.eye) << k;

      const Vec3 v{eye[0] - p[0], eye[1] - p[1], eye[2] - p[2]};
      const double distance = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
      const double distance_error = sum_error(eye) + sum_error(p) + 1e-9;
      EXPECT_GT(v[0] * r.direction[0] + v[1] * r.direction[1] + v[2] * r.direction[2], 0) << k;
      EXPECT_NEAR(r.free_length, distance, distance_error + e13_5_error(r.free_length)) << k;
      const double radial = std::hypot(eye[1], eye[2]);
      const double radial_error = e13_5_error(eye[1]) + e13_5_error(eye[2]) + 1e-9;
      switch (c.mode) {
        case 0:
          EXPECT_NEAR(distance, 40, distance_error) << k;
          break;
        case 3:
        case 5:
          EXPECT_NEAR(radial, 120, radial_error) << k;
          break;
        case 10:
          EXPECT_NEAR(std::hypot(eye[0], radial), 2000, sum_error(eye) + 1e-9) << k;
          break;
      }
    }
  }
}

// Records kept beside the file stand for it only while every line a reader
// takes for a point record went through the emitter: a line written as it is
// counts as one unless it is an annotation.
TEST_F(EmitterTest, KeptRecordsStandForTheFileOnlyWithoutOtherPointLines) {
  const struct {
    const char* line;
    bool whole;
  } cases[] = {
      {"ANR08 ; previous point was hoop point", true},
      {"ANR10", true},
      {"  0.10000E+02  0.00000E+00  0.50000E+02  1.0  0.0  0.0", false},
      {"", false},
  };
  settings().clearance_distance = 50;
  double x = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    KeptPayRecords kept;
    session_.payout.emitter.kept = &kept;
    Vec3 eye{};
    ASSERT_EQ(emit_path_point(session_, eye, kEmitWrite, {x += 10, 0, 50}, {1, 0, 0}, {0, 0, 1},
                              kZero, kZero),
              kEmitWritten);
    EXPECT_TRUE(write_payout_line(session_.payout.emitter, c.line));
    EXPECT_EQ(kept.whole, c.whole);
    EXPECT_EQ(kept.records.size(), 1u);
    session_.payout.emitter.kept = nullptr;
  }
}

TEST_F(EmitterTest, AFailedPayoutFileIsReportedOnce) {
  host_.disk.fill_after(folder_.string(), 4096);
  settings().clearance_distance = 50;
  const auto emit = [&](int i) {
    Vec3 eye{};
    return emit_path_point(session_, eye, kEmitWrite, {0.1 * i, 0, 50}, {1, 0, 0}, {0, 0, 1}, kZero,
                           kZero);
  };
  // The writer buffers; the failure shows once the buffer goes out.
  int i = 0;
  while (i < 100000 && emit(i) == kEmitWritten) ++i;
  ASSERT_LT(i, 100000);
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(emit(i + k), kEmitWriteError);
  ASSERT_EQ(host_.dialog_host.boxes.size(), 1u);
  EXPECT_EQ(host_.dialog_host.boxes[0].text, get_message_utf8(session_, 29));
}

}  // namespace
}  // namespace wyndra

namespace wyndra {
namespace {

// An eye cut from the envelope profile that would go back round the axis
// against the design's sense slides on along the fibre's line to the last
// eye's angle, out beyond the envelope; where the line runs back inside a
// widening profile before it comes round that far, the eye stays on its cut.
TEST_F(EmitterTest, AnEnvelopeProfileEyeGoesOnRoundTheAxisOutsideTheProfile) {
  // A cylinder of 100 up to X 0, widening by 3 a unit to 700 at X 200.
  const double rows[][2] = {{-1000, 100}, {0, 100}, {200, 700}, {1000, 700}};
  MandrelState& m = session_.mandrel;
  m.envelope_count = 4;
  for (std::size_t i = 0; i < 4; ++i)
    m.envelope_profile[i] = {static_cast<float>(rows[i][0]), static_cast<float>(rows[i][1])};
  const auto profile_radius = [&](double x) {
    for (std::size_t i = 1; i < 4; ++i)
      if (x <= rows[i][0])
        return rows[i - 1][1] +
               (x - rows[i - 1][0]) / (rows[i][0] - rows[i - 1][0]) * (rows[i][1] - rows[i - 1][1]);
    return rows[3][1];
  };
  const auto angle = [](const Vec3& v) { return std::atan2(v[1], v[2]); };
  const double degree = M_PI / 180;
  // The fibre on a mandrel of 50, first at angle 0 leaving round the axis:
  // its eye on the cylinder of 100 stands 60 degrees on. Then 10 degrees on,
  // its line leaning out by 20 degrees across the axis (and along X by 0.6
  // of its length in the second case) cuts the envelope at 52 degrees.
  const struct {
    const char* name;
    double x;
    double along_x;
    bool goes_on;
  } cases[] = {
      {"over the cylinder", -500, 0, true},
      {"into the widening profile", -60, 0.6, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(writer_.open(path_));
    start_payout_emission(session_.payout.emitter);
    session_.payout.emitter.eye_sense = 1;
    settings().clearance_mode_word = 3;
    settings().clearance_distance = 100;
    Vec3 first{};
    ASSERT_EQ(emit_path_point(session_, first, kEmitWrite, {c.x, 0, 50}, {0, 1, 0}, {0, 0, 1},
                              kZero, kZero),
              kEmitWritten);
    EXPECT_NEAR(angle(first), 60 * degree, 1e-9);
    const double at = 10 * degree;
    const double lean = 20 * degree;
    const double across = std::sqrt(1 - c.along_x * c.along_x);
    const Vec3 p{c.x, 50 * std::sin(at), 50 * std::cos(at)};
    const Vec3 d{c.along_x,
                 across * (std::cos(lean) * std::cos(at) + std::sin(lean) * std::sin(at)),
                 across * (-std::cos(lean) * std::sin(at) + std::sin(lean) * std::cos(at))};
    Vec3 eye{};
    ASSERT_EQ(emit_path_point(session_, eye, kEmitWrite, p, d, {0, 0, 1}, kZero, kZero),
              kEmitWritten);
    const Vec3 v{eye[0] - p[0], eye[1] - p[1], eye[2] - p[2]};
    const double t = v[0] * d[0] + v[1] * d[1] + v[2] * d[2];
    EXPECT_GT(t, 0);
    EXPECT_NEAR(std::hypot(v[0] - t * d[0], v[1] - t * d[1], v[2] - t * d[2]), 0, 1e-9);
    const double radius = std::hypot(eye[1], eye[2]);
    EXPECT_GE(radius, profile_radius(eye[0]) - 1e-9) << "the eye at X " << eye[0];
    if (c.goes_on) {
      EXPECT_GE(angle(eye), angle(first));
      EXPECT_LT(angle(eye), angle(first) + 0.001 * degree);
      EXPECT_GT(radius, 100);
    } else {
      // The line leaves the cylinder at X about -6.6 and is back inside the
      // cone before it comes round to 60 degrees: the cut stands, where
      // s^2 + 100 sin(lean) s - 7500 = 0 across the axis.
      const double s =
          (-100 * std::sin(lean) + std::sqrt(std::pow(100 * std::sin(lean), 2) + 4 * 7500)) / 2;
      EXPECT_NEAR(radius, 100, 1e-9);
      EXPECT_LT(eye[0], 0);
      EXPECT_NEAR(angle(eye), at + std::atan2(s * std::cos(lean), 50 + s * std::sin(lean)), 1e-9);
    }
  }
}

}  // namespace
}  // namespace wyndra
