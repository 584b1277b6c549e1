/*
 * Checks the mandrel tables built for a cylinder with an optional cap on each end. A sample shape
 * is altered per test and passed to the table builder, which fills session.mandrel; two helpers
 * then copy the filled rows out for comparison with worked values. One test goes through the file
 * as well: it builds, clears the state and reads the envelope back. Refused shapes are checked by
 * their return codes.
 */
#include "designs/axisymmetric/endcap/vessel_mandrel.h"

#include <gtest/gtest.h>

#include <vector>

#include "../design_bench.h"
#include "mandrel/mandrel_reader.h"

namespace wyndra {
namespace {

using Row = std::vector<double>;

class VesselMandrel : public testing::DesignBench {
 protected:
  VesselShape shape(int left, int right) const {
    VesselShape v;
    v.left_type = left;
    v.right_type = right;
    // Radius 100, then 50, which is the depth of a conical or elliptical cap. A spherical cap
    // ignores the 50 and is 100 deep, so its pole lies at -200 - 100 = -300.
    v.left = {100, 50, 0};
    v.right = {100, 50, 0};
    v.length = 400;
    v.envelope_radius = 120;
    v.left_shaft = 30;
    v.right_shaft = 30;
    v.axial_clearance = 10;
    return v;
  }
  std::vector<Row> profile() const {
    std::vector<Row> rows;
    // NOPNT bounds the copy, so rows left in MAN by an earlier, longer table are not compared.
    for (int i = 0; i < session.mandrel.NOPNT; ++i) {
      const ProfileRow& p = session.mandrel.MAN[static_cast<std::size_t>(i)];
      rows.push_back({p.x, p.r, p.extra_points, p.fit_radius});
    }
    return rows;
  }
  std::vector<Row> envelope() const {
    std::vector<Row> rows;
    for (int i = 0; i < session.mandrel.envelope_count; ++i) {
      const ProfileRow& p = session.mandrel.envelope_profile[static_cast<std::size_t>(i)];
      rows.push_back({p.x, p.r});
    }
    return rows;
  }
};

TEST_F(VesselMandrel, TwoSphericalCapsWrittenAndReadBack) {
  session.mandrel.mandrel_file_name = "vessel.mnd";
  ASSERT_EQ(vessel_mandrel_build(session, shape(kCapSpherical, kCapSpherical)), 0);
  // Extra points and fit radius stand on the row where an arc begins, going up in x: the pole at
  // -300 for the left cap, the cylinder end at 200 for the right.
  const std::vector<Row> expected_profile{
      {-300, 0, 15, 100}, {-200, 100, 0, 0}, {0, 100, 0, 0}, {200, 100, 15, 100}, {300, 0, 0, 0}};
  // The drop to the shaft spans the clearance plus a hundredth of the cap depth: 300 + 10 + 1 =
  // 311. The shaft rows reach 300 further, to 611.
  const std::vector<Row> expected_envelope{{-611, 30}, {-311, 30}, {-300, 120},
                                           {300, 120}, {311, 30},  {611, 30}};
  EXPECT_EQ(profile(), expected_profile);
  EXPECT_EQ(envelope(), expected_envelope);
  EXPECT_TRUE(wrote("Created Mandrel File>>> vessel.mnd"));
  // What was written is what the tables hold.
  session.mandrel = MandrelState{};
  session.mandrel.NOELEM = 24;
  // Resetting the state dropped the file name too, so it is given again before the read.
  session.mandrel.mandrel_file_name = "vessel.mnd";
  int ask = 0;
  // Starts nonzero so that the 0 checked below must come from the reader.
  int status = -1;
  read_mnd(session, 0, ask, status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(envelope(), expected_envelope);
}

TEST_F(VesselMandrel, ProfileAndEnvelopeByCapKind) {
  const struct {
    const char* name;
    VesselShape v;
    std::vector<Row> profile;  // empty: not compared row by row
    std::vector<Row> envelope;
  } cases[] = {
      {"open ends step down at the axial clearance",
       shape(kCapNone, kCapNone),
       {{-200, 100, 0, 0}, {0, 100, 0, 0}, {200, 100, 0, 0}},
       {{-510, 30}, {-210, 30}, {-200, 120}, {200, 120}, {210, 30}, {510, 30}}},
      {"cones to an apex R2 out",
       shape(kCapConical, kCapConical),
       {{-250, 0, 15, 0}, {-200, 100, 0, 0}, {0, 100, 0, 0}, {200, 100, 15, 0}, {250, 0, 0, 0}},
       {{-560.5, 30}, {-260.5, 30}, {-250, 120}, {250, 120}, {260.5, 30}, {560.5, 30}}},
      {"two-axis envelope is the cylinder whatever the caps",
       [&] {
         VesselShape v = shape(kCapSpherical, kCapConical);
         v.two_axis = 1;
         return v;
       }(),
       {},
       {{-1400, 120}, {1400, 120}}},
      {"no shafts: four envelope rows",
       [&] {
         VesselShape v = shape(kCapSpherical, kCapNone);
         v.left_shaft = v.right_shaft = 0;
         return v;
       }(),
       {{-300, 0, 15, 100}, {-200, 100, 0, 0}, {0, 100, 0, 0}, {200, 100, 0, 0}},
       {{-311, 0}, {-300, 120}, {200, 120}, {210, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case refills the same tables without a reset, so the row counts must start afresh each
    // time.
    ASSERT_EQ(vessel_mandrel_tables(session, c.v, session.mandrel), 0);
    if (!c.profile.empty()) {
      EXPECT_EQ(profile(), c.profile);
    }
    EXPECT_EQ(envelope(), c.envelope);
  }
}

TEST_F(VesselMandrel, EllipticalCapsRunFromPoleToCylinder) {
  ASSERT_EQ(vessel_mandrel_tables(session, shape(kCapElliptical, kCapElliptical), session.mandrel),
            0);
  const std::vector<Row> rows = profile();
  ASSERT_EQ(rows.size(), 31u);
  EXPECT_EQ(rows[0], (Row{-250, 0, 0, 0}));
  EXPECT_NEAR(rows[14][0], -200, 1e-4);
  EXPECT_NEAR(rows[14][1], 100, 1e-4);
  EXPECT_EQ(rows[15], (Row{0, 100, 0, 0}));
  EXPECT_EQ(rows[16], (Row{200, 100, 0, 0}));
  EXPECT_NEAR(rows[30][0], 250, 1e-4);
  EXPECT_NEAR(rows[30][1], 0, 1e-4);
  // Strictly rising x also rules out a doubled row where a cap meets the cylinder.
  for (std::size_t i = 1; i < rows.size(); ++i) EXPECT_GT(rows[i][0], rows[i - 1][0]);
}

TEST_F(VesselMandrel, TorisphericalCapAndItsRefusals) {
  VesselShape v = shape(kCapTorispherical, kCapTorispherical);
  v.left = v.right = {100, 20, 200};
  TorisphericalShape t;
  ASSERT_EQ(torispherical_shape(v.left, t), 0);
  ASSERT_EQ(vessel_mandrel_tables(session, v, session.mandrel), 0);
  const std::vector<Row> rows = profile();
  ASSERT_EQ(rows.size(), 7u);
  EXPECT_FLOAT_EQ(static_cast<float>(rows[0][0]), static_cast<float>(-200 - t.e));
  EXPECT_EQ(rows[0][3], 200);
  EXPECT_FLOAT_EQ(static_cast<float>(rows[1][1]), static_cast<float>(t.d));
  EXPECT_EQ(rows[1][3], 20);
  EXPECT_EQ(rows[4][3], 20);
  EXPECT_EQ(rows[5][3], 200);
  EXPECT_FLOAT_EQ(static_cast<float>(envelope()[2][0]), static_cast<float>(-200 - t.e));

  v.right = {100, 95, 200};
  EXPECT_EQ(vessel_mandrel_tables(session, v, session.mandrel), -5);
  // The valid right cap is restored first, so the next refusal can only come from the reference
  // radius, 1 beyond the crown's rim at t.d.
  v.right = {100, 20, 200};
  v.reference_radius = {t.d + 1, 0};
  EXPECT_EQ(vessel_mandrel_tables(session, v, session.mandrel), kMandrelReferenceOffCrown);
}

TEST_F(VesselMandrel, TooManyRowsAreRefused) {
  VesselShape v = shape(kCapElliptical, kCapElliptical);
  v.arc_points = 64;
  EXPECT_EQ(vessel_mandrel_tables(session, v, session.mandrel), -2);
  EXPECT_TRUE(wrote("X,R Mandrel array full"));
  // A refusal leaves the rows stored so far counted, so callers must go by the return code, not by
  // NOPNT.
  EXPECT_EQ(session.mandrel.NOPNT, 127);
}

}  // namespace
}  // namespace wyndra
