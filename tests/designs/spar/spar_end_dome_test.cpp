// The end-dome spar winding measured as written, against the mandrel file
// the same run wrote and against the geodesic of a dome of revolution.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "../design_bench.h"
#include "designs/shaped/spar/spar_dialogs.h"
#include "written_spar.h"

namespace wyndra {
namespace {

using testing::DesignBench;
using testing::Outline;
using testing::PayoutFile;
using testing::Point3;
using testing::ScratchFolder;
using testing::Stretch;
using testing::WrittenMandrel;

constexpr double kArcStep = 20;  // record 4 of every file here
constexpr int kFibreDigits = 5;  // of a payout point record
constexpr int kEyeDigits = 5;    // of its eye record

std::string data(const std::string& name) {
  return ScratchFolder::read(std::string(WYNDRA_TEST_DATA_DIR) + "/" + name);
}

Point3 minus(const Point3& a, const Point3& b) {
  return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
double norm(const Point3& v) {
  return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}
double polar(const Point3& p) {
  return std::atan2(p[1], p[2]);
}
// How far a step turns round the spar axis, radians.
double around(const Point3& from, const Point3& to) {
  return std::remainder(polar(to) - polar(from), 2 * M_PI);
}
// The sense a winding goes round the axis: that of its pass.
double sense_of(const Stretch& pass) {
  double turned = 0;
  for (std::size_t j = 1; j < pass.fibre.size(); ++j)
    turned += around(pass.fibre[j - 1], pass.fibre[j]);
  return turned > 0 ? 1 : -1;
}
// Whether the free span from the fibre point p to the eye e runs through the
// written mandrel, looked at in 40 steps.
bool span_through(const WrittenMandrel& mandrel, const PayoutFile::Point& p,
                  const PayoutFile::Point& e) {
  for (int m = 1; m <= 40; ++m) {
    const double f = m / 40.0;
    if (mandrel.depth(p.x + f * (e.x - p.x), p.y + f * (e.y - p.y), p.z + f * (e.z - p.z)) > 0.05)
      return true;
  }
  return false;
}
// How far along the fibre's line from p, direction d (unit), the line
// leaves the convex outline in the cross-section.
double leaves(const Outline& o, const PayoutFile::Point& p, const PayoutFile::Point& d) {
  double nearest = 1e300;
  for (std::size_t k = 0; k < o.size(); ++k) {
    const auto& a = o[k];
    const auto& b = o[(k + 1) % o.size()];
    const double ey = b[0] - a[0], ez = b[1] - a[1];
    const double det = d.y * (-ez) - d.z * (-ey);
    if (det == 0) continue;
    const double t = ((a[0] - p.y) * (-ez) - (a[1] - p.z) * (-ey)) / det;
    const double f = (d.y * (a[1] - p.z) - d.z * (a[0] - p.y)) / det;
    if (t > 0 && f >= 0 && f <= 1) nearest = std::min(nearest, t);
  }
  return nearest;
}

class SparEndDomeTest : public DesignBench {
 protected:
  // A mode 4 file: the records given replace those of a spar from X 0 to
  // 1000 with its end planes 10 beyond, band 25, arc step 20, dome length
  // 40, dwell hold radius 100.
  static std::string par_text(const std::map<int, std::string>& changed) {
    std::vector<std::string> lines{"SPAR2", "0",   "1000", "20", "-10", "0.0",  "1010", "0.0",
                                   "25",    "0.0", "20",   "",   "200", "6",    "0.0",  "-1",
                                   "40",    "6",   "3",    "20", "100", "1.00", " "};
    for (const auto& [record, text] : changed) lines[static_cast<std::size_t>(record - 1)] = text;
    std::string text;
    for (const auto& line : lines) text += line + "\n";
    return text;
  }
  // The run in a folder of its own holding only the files given; that folder.
  std::filesystem::path wind(const std::string& name, const std::map<int, std::string>& records,
                             const std::map<std::string, std::string>& files) {
    const std::filesystem::path here = folder / name;
    std::filesystem::create_directory(here);
    for (const auto& [file, contents] : files) ScratchFolder::write(here / file, contents);
    ScratchFolder::write(here / "run.PAR", par_text(records));
    std::filesystem::current_path(here);
    host.text = platform::fake::FakeTextWindow();
    session.program.design_file_name = "run.PAR";
    take_first_pattern();
    spar_low_angle_generate(session, 4);
    std::filesystem::current_path(folder.path());
    return here;
  }
};

struct Section {
  const char* name;
  const char* outline;  // record 12
  std::string file;
  const char* wind_angle;
  const char* shaft_radius;
  Outline envelope;  // as the file or drawing gives it
  const char* dome_sections = "6";
};

// The envelope of circle_mandrel: the polygon of its points at twice the
// radius.
Outline round_envelope(double radius, int points = 36) {
  Outline o;
  for (int i = 0; i < points; ++i)
    o.push_back({2 * radius * std::sin(2 * M_PI * i / points),
                 2 * radius * std::cos(2 * M_PI * i / points)});
  return o;
}

// On the pair and the slot a wider shaft draws the ends of each outline
// segment in along more different directions, which twists the dome's
// patches into saddles: over the crown the fibre's tangent line swings back.
// The pair's envelope is the second section of its file; the slot's is
// the rectangle on the drawing's envelope layer, 160 across y and 60 in z.
std::vector<Section> sections() {
  const std::string pair = data("designs/spar/spar_pair.mnd");
  const Outline pair_envelope = WrittenMandrel::read(pair).sections.at(1).outline;
  const Outline slot_envelope{{-80, -30}, {80, -30}, {80, 30}, {-80, 30}};
  const std::string slot = data("mandrel/dxf/sec_snv_r12_slot.dxf");
  return {{"circle", "circle.mnd", testing::circle_mandrel(30, 1), "20", "3", round_envelope(30)},
          {"circle_numbered_back", "circle.mnd", testing::circle_mandrel(30, -1), "20", "3",
           round_envelope(30)},
          {"circle_no_dome_sections", "circle.mnd", testing::circle_mandrel(30, 1), "20", "3",
           round_envelope(30), "0"},
          {"pair", "spar_pair.mnd", pair, "65", "3", pair_envelope},
          {"pair_shaft_10", "spar_pair.mnd", pair, "65", "10", pair_envelope},
          {"slot", "slot.dxf", slot, "75", "3", slot_envelope},
          {"slot_shaft_10", "slot.dxf", slot, "75", "10", slot_envelope}};
}

// The arc position of a point of the section along its outline, measured
// from where the outline crosses +z in the sense of growing theta; the
// outline is star-shaped about the axis, so theta orders its points.
struct ArcByTheta {
  std::vector<std::array<double, 2>> table;  // theta from 0 up to 2 pi, arc
  double perimeter = 0;

  explicit ArcByTheta(const Outline& o) {
    constexpr int kSteps = 200000;
    double arc = 0;
    Point3 last{};
    for (int k = 0; k <= kSteps; ++k) {
      const double theta = 2 * M_PI * k / kSteps;
      const Point3 p = cut(o, theta);
      if (k > 0) arc += norm(minus(p, last));
      table.push_back({theta, arc});
      last = p;
    }
    perimeter = arc;
  }
  // Where the ray from the axis at theta leaves the outline.
  static Point3 cut(const Outline& o, double theta) {
    const double dy = std::sin(theta), dz = std::cos(theta);
    double best = 1e300;
    for (std::size_t i = 0; i < o.size(); ++i) {
      const auto& a = o[i];
      const auto& b = o[(i + 1) % o.size()];
      const double ey = b[0] - a[0], ez = b[1] - a[1];
      const double det = dy * (-ez) - dz * (-ey);
      if (det == 0) continue;
      const double r = (a[0] * (-ez) - a[1] * (-ey)) / det;
      const double s = (dy * a[1] - dz * a[0]) / det;
      if (r > 0 && s >= -1e-12 && s <= 1 + 1e-12) best = std::min(best, r);
    }
    return {0, best * dy, best * dz};
  }
  double at(const Point3& p) const {
    double theta = polar(p);
    if (theta < 0) theta += 2 * M_PI;
    const auto after =
        std::lower_bound(table.begin(), table.end(), theta,
                         [](const std::array<double, 2>& e, double t) { return e[0] < t; });
    if (after == table.begin()) return 0;
    if (after == table.end()) return perimeter;
    const auto& b = *after;
    const auto& a = *(after - 1);
    return a[1] + (b[1] - a[1]) * (theta - a[0]) / (b[0] - a[0]);
  }
};

// Spar, circle section (numbered either way), the pair of sections of the
// test data and the slot drawing, with the rotation box ticked and not:
// - the mandrel file the run wrote holds both end domes, in 24 sections
//   each where no number of them was given, as the run says;
// - every fibre point lies on that mandrel, none inside it as far as its
//   written digits tell; over the body none off it further than those
//   digits, over the domes none further than the chords between the dome's
//   sections lie from the dome the fibre turns on (the elliptic meridian
//   of semi-axes 40 and at most the section's largest radius, each chord
//   over a span of pi / 2n of its parameter); no free span from a fibre
//   point to its eye runs through it;
// - no eye stands beyond the envelope the input gives further than its
//   written digits, but one held to the angle of the eye before: that one
//   slides out along the fibre's line by at most the free length to where
//   the line leaves the envelope;
// - in each end turn the eye goes round the axis one way only, the way of
//   the winding (within the rounding of its written digits), and so does
//   the fibre;
// - each turn runs on within one arc step of where the pass before it
//   ended, and each pass starts within one arc step of where the turn came
//   down;
// - each band starts a circuit's rotation of the band pattern (as the
//   header states it) round the outline from the one before, and the bands'
//   circuits together make a whole number of turns.
TEST_F(SparEndDomeTest, TheFibreLiesOnTheWrittenMandrelAndTheTurnsRunOnRound) {
  for (const Section& section : sections()) {
    for (const char* box : {"+1", "-1"}) {
      const std::string name = std::string(section.name) + box;
      SCOPED_TRACE(name);
      const auto here = wind(name,
                             {{11, section.wind_angle},
                              {12, section.outline},
                              {16, box},
                              {18, section.dome_sections},
                              {19, section.shaft_radius}},
                             {{section.outline, section.file}});
      ASSERT_TRUE(wrote("Payout files(s) created")) << ::testing::PrintToString(host.text.lines());
      const WrittenMandrel mandrel = WrittenMandrel::read(ScratchFolder::read(here / "run.MND"));
      // Dome length 40 and shaft length 20 beyond the spar at each end.
      ASSERT_NEAR(mandrel.first_x(), -60, 1e-6) << "no dome at the start";
      ASSERT_NEAR(mandrel.last_x(), 1060, 1e-6) << "no dome at the end";
      // The sections: two of the body and at each end n of the dome and one
      // more at the shaft's end; where none were given, 24, as the run says.
      const double n = (static_cast<double>(mandrel.sections.size()) - 4) / 2;
      const bool none_given = std::string_view(section.dome_sections) == "0";
      EXPECT_EQ(n, none_given ? 24 : testing::read_double(section.dome_sections));
      EXPECT_EQ(wrote("No. Dome sections 0: the end domes are written in 24 sections"), none_given);
      ASSERT_GE(n, 1);
      double largest = 0;
      for (const auto& point : mandrel.sections[static_cast<std::size_t>(n) + 1].outline)
        largest = std::max(largest, std::hypot(point[0], point[1]));
      const double chord = std::max(40.0, largest) * (1 - std::cos(M_PI / 4 / n));
      const std::string text = ScratchFolder::read(here / "run.PAY");
      const PayoutFile pay = PayoutFile::read(here / "run.PAY");
      const auto runs = testing::spar_turns_and_passes(text);
      ASSERT_GE(runs.size(), 8u);
      ASSERT_EQ(runs.size() % 4, 0u);

      // The first few faults of each kind, and how many there were.
      std::map<std::string, int> faults;
      const auto fault = [&](const char* kind, const std::string& what) {
        if (faults[kind]++ < 4) ADD_FAILURE() << what;
      };
      // On the mandrel, and the free spans clear of it; the eyes on the
      // envelope or held. Only the domes are faceted: over the body the
      // fibre lies on the section as far as its digits tell.
      const Outline& envelope = section.envelope;
      for (std::size_t i = 0; i < pay.fibre.size(); ++i) {
        const auto& p = pay.fibre[i];
        const auto& e = pay.eye[i];
        const bool on_a_dome = p.x < 0 || p.x > 1000;
        if (mandrel.inside_as_written(p.x, p.y, p.z, kFibreDigits))
          fault("inside", "record " + std::to_string(i) + " inside the mandrel by " +
                              testing::to_text(mandrel.depth(p.x, p.y, p.z)));
        else if (!mandrel.on_as_written(p.x, p.y, p.z, kFibreDigits, on_a_dome ? chord : 0))
          fault("off", "record " + std::to_string(i) + " at " + testing::to_text(p.x) + " " +
                           testing::to_text(p.y) + " " + testing::to_text(p.z) +
                           " lies off the mandrel");
        // The run takes the envelope's points in single precision, which
        // moves them by less than a ten-millionth of their radius.
        const double written = std::hypot(testing::half_last_digit(e.y, kEyeDigits),
                                          testing::half_last_digit(e.z, kEyeDigits)) +
                               1e-7 * std::hypot(e.y, e.z);
        const double off = testing::off_outline(envelope, e.y, e.z);
        if (!testing::inside_outline(envelope, e.y, e.z) && off > written) {
          const auto& d = pay.direction[i];
          const double over = pay.free_length[i] - 2 * leaves(envelope, p, d);
          if (i == 0 || !testing::holds_angle_of(pay.eye[i - 1].y, pay.eye[i - 1].z, e.y, e.z))
            fault("beyond", "the eye of record " + std::to_string(i) + " stands " +
                                testing::to_text(off) + " beyond the envelope, not held");
          else if (over > testing::half_last_digit(pay.free_length[i], kEyeDigits) + written)
            fault("slide", "the held eye of record " + std::to_string(i) + " slid " +
                               testing::to_text(over) +
                               " more than the free length to the envelope");
        }
        if (span_through(mandrel, p, e))
          fault("span",
                "the free span of record " + std::to_string(i) + " runs through the mandrel");
      }
      // The sense the winding goes round: that of its first pass.
      const double sense = sense_of(runs[1]);
      for (std::size_t k = 0; k < runs.size(); k += 2) {
        const Stretch& turn = runs[k];
        ASSERT_GE(turn.fibre.size(), 3u) << k;
        // The eye and the fibre never step back in the turn, nor from the
        // pass before it or into the pass after it.
        std::vector<Point3> eyes = turn.eye;
        std::vector<Point3> fibre = turn.fibre;
        if (k > 0) {
          eyes.insert(eyes.begin(), runs[k - 1].eye.back());
          fibre.insert(fibre.begin(), runs[k - 1].fibre.back());
        }
        eyes.push_back(runs[k + 1].eye.front());
        fibre.push_back(runs[k + 1].fibre.front());
        for (std::size_t j = 1; j < eyes.size(); ++j) {
          const double written =
              testing::polar_rounding(eyes[j - 1][1], eyes[j - 1][2], kEyeDigits) +
              testing::polar_rounding(eyes[j][1], eyes[j][2], kEyeDigits);
          if (sense * around(eyes[j - 1], eyes[j]) < -written)
            fault("eye",
                  "turn " + std::to_string(k / 2) + ": the eye steps back by " +
                      testing::to_text(around(eyes[j - 1], eyes[j]) * 180 / M_PI) + " degrees at " +
                      std::to_string(j) + " of " + std::to_string(eyes.size()) + " fibre " +
                      testing::to_text(fibre[j][0]) + " " + testing::to_text(fibre[j][1]) + " " +
                      testing::to_text(fibre[j][2]) + " eye " + testing::to_text(eyes[j][0]) + " " +
                      testing::to_text(eyes[j][1]) + " " + testing::to_text(eyes[j][2]) +
                      " before " + testing::to_text(eyes[j - 1][0]) + " " +
                      testing::to_text(eyes[j - 1][1]) + " " + testing::to_text(eyes[j - 1][2]));
          if (sense * around(fibre[j - 1], fibre[j]) < -1e-4)
            fault("fibre", "turn " + std::to_string(k / 2) + ": the fibre steps back");
        }
        // Within an arc step of the pass before it and of the pass after.
        if (k > 0) {
          EXPECT_LE(norm(minus(turn.fibre.front(), runs[k - 1].fibre.back())), kArcStep) << k;
        }
        EXPECT_LE(norm(minus(runs[k + 1].fibre.front(), turn.fibre.back())), kArcStep) << k;
      }
      for (const auto& [kind, count] : faults) ADD_FAILURE() << count << " faults: " << kind;

      // Where each band starts round the outline, on the spar's first
      // section as the mandrel file holds it.
      Outline body;
      for (const auto& s : mandrel.sections)
        if (s.x == 0) body = s.outline;
      ASSERT_FALSE(body.empty());
      const ArcByTheta arcs(body);
      const std::size_t bands = runs.size() / 4;
      std::vector<double> circuits;
      for (std::size_t b = 0; b + 1 < bands; ++b) {
        const Point3& from = runs[4 * b + 1].fibre.front();
        const Point3& to = runs[4 * b + 5].fibre.front();
        double turned = 0;  // round the axis, in the winding's sense
        Point3 last = from;
        for (std::size_t k = 4 * b + 1; k <= 4 * b + 5; ++k)
          for (std::size_t j = 0; j < runs[k].fibre.size() && (k < 4 * b + 5 || j == 0); ++j) {
            turned += sense * around(last, runs[k].fibre[j]);
            last = runs[k].fibre[j];
          }
        const double polar_step = std::fmod(sense * (polar(to) - polar(from)) + 4 * M_PI, 2 * M_PI);
        const double whole = std::round((turned - polar_step) / (2 * M_PI));
        double arc_step = sense * (arcs.at(to) - arcs.at(from));
        arc_step = std::fmod(arc_step + 2 * arcs.perimeter, arcs.perimeter);
        circuits.push_back(360 * whole + arc_step / arcs.perimeter * 360);
      }
      ASSERT_FALSE(circuits.empty());
      const double circuit = circuits.front();
      for (std::size_t b = 1; b < circuits.size(); ++b)
        EXPECT_NEAR(circuits[b], circuit, 0.02) << "band " << b + 1;
      // The pattern's rotation per circuit as the band pattern chose it.
      const BandPatternState& pattern = session.path.band_pattern;
      EXPECT_NEAR(circuit, pattern.rotation * pattern.progression_factor, 0.02);
      const double turns = static_cast<double>(bands) * circuit / 360;
      EXPECT_NEAR(turns, std::round(turns), 1e-3) << bands << " circuits of " << circuit;
    }
  }
}

// On a round section (72 points) the end dome is a surface of revolution,
// its meridian x = L sin(u), r = Rs + (R - Rs) cos(u) from the section to the
// shaft, and the end turn is its geodesic: r sin(b), b the fibre's angle to
// the meridian, stays what the pass brings (Clairaut), and the turn goes
// round as far as that geodesic does, 2 x the integral of
// c ds / (r sqrt(r^2 - c^2)) over the meridian from the section to where
// r = c, c = R sin(alpha): 201.9 degrees for R 30, L 40 and 20 degrees on
// the axis. The dome closes on the axis or on a shaft, written in the
// sections given or in those written when none were.
TEST_F(SparEndDomeTest, ARoundDomeTurnsAlongItsGeodesic) {
  const struct {
    const char* name;
    const char* wind_angle;
    const char* dome_sections;
    double shaft;
  } cases[] = {{"round_on_the_axis", "20", "0", 0},
               {"round_on_a_shaft", "30", "0", 10},
               {"round_on_a_shaft_in_six_sections", "30", "6", 10}};
  const double R = 30, L = 40;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto here = wind(c.name,
                           {{11, c.wind_angle},
                            {12, "circle.mnd"},
                            {18, c.dome_sections},
                            {19, testing::to_text(c.shaft)},
                            {20, "0"}},
                           {{"circle.mnd", testing::circle_mandrel(R, 1, 72)}});
    ASSERT_TRUE(wrote("Payout files(s) created"));
    const auto runs = testing::spar_turns_and_passes(ScratchFolder::read(here / "run.PAY"));
    ASSERT_GE(runs.size(), 8u);
    const double rs = c.shaft;
    // The geodesic's turn by the integral, the substitution
    // u = sqrt(th_c - th) taking the root's zero out of it.
    const auto turn_of = [&](double alpha) {
      const double cc = R * std::sin(alpha);
      const double top = std::acos((cc - rs) / (R - rs));
      const int steps = 200000;
      double sum = 0;
      for (int i = 0; i < steps; ++i) {
        const double u = (i + 0.5) * std::sqrt(top) / steps;
        const double th = top - u * u;
        const double r = rs + (R - rs) * std::cos(th);
        sum += cc * std::hypot(L * std::cos(th), (R - rs) * std::sin(th)) /
               (r * std::sqrt(r * r - cc * cc)) * 2 * u * std::sqrt(top) / steps;
      }
      return 2 * sum;
    };
    for (std::size_t k = 2; k < runs.size(); k += 2) {
      SCOPED_TRACE("turn " + std::to_string(k / 2));
      const Stretch& before = runs[k - 1];
      const Stretch& turn = runs[k];
      const Stretch& after = runs[k + 1];
      // The pass's angle to the axis where it meets the dome.
      const Point3 d = before.direction.back();
      const double alpha = std::acos(std::fabs(d[0]) / norm(d));
      const double cc = R * std::sin(alpha);
      for (std::size_t j = 0; j < turn.fibre.size(); ++j) {
        const Point3& p = turn.fibre[j];
        const Point3& t = turn.direction[j];
        const double r = std::hypot(p[1], p[2]);
        // Round the axis: the unit direction of growing theta at p.
        const double across = std::fabs(t[1] * p[2] - t[2] * p[1]) / r;
        EXPECT_NEAR(r * across / norm(t), cc, 0.01 * cc) << j;
      }
      // Round the axis the way the pass goes (the turns are less than one).
      const double sense = sense_of(before);
      const double turned = std::fmod(
          sense * (polar(after.fibre.front()) - polar(before.fibre.back())) + 4 * M_PI, 2 * M_PI);
      EXPECT_NEAR(turned, turn_of(alpha), 0.5 * M_PI / 180);
    }
    // The circuit the band pattern was offered: two passes and two turns at
    // the wind angle typed.
    const double alpha = testing::read_double(c.wind_angle) * M_PI / 180;
    const double pass = 1000 * std::tan(alpha) / (2 * M_PI * R) * 360;
    EXPECT_NEAR(session.path.band_pattern.rotation, 2 * pass + 2 * turn_of(alpha) * 180 / M_PI,
                1.5);
    if (rs == 0) {
      EXPECT_NEAR(session.path.band_pattern.rotation, 1794.5, 1.5);
    }
  }
}

// A winding whose fibre would reach the shaft before it turns is refused
// before anything is written, naming its wind angle and the smallest that
// turns on the dome: on the round section of radius 30 with a shaft of 15,
// asin(15 / 30) = 30 degrees (a little more on the 36-sided polygon).
TEST_F(SparEndDomeTest, AFibreThatWouldTurnOnTheShaftIsRefused) {
  const auto here = wind("shaft", {{11, "20"}, {12, "circle.mnd"}, {19, "15"}},
                         {{"circle.mnd", testing::circle_mandrel(30, 1)}});
  const auto lines = host.text.lines();
  const auto said = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
    return l.starts_with(
        "Error: at Wind Angle 20.000 the fibre does not turn on the dome: it "
        "reaches the shaft or runs back round the axis; the smallest wind angle "
        "that turns on the dome is ");
  });
  ASSERT_NE(said, lines.end());
  const std::string named = said->substr(said->rfind(' ') + 1);
  const double smallest = testing::read_double(named);
  EXPECT_GE(smallest, 30);
  EXPECT_LE(smallest, 30 + 0.5);
  EXPECT_TRUE(wrote("Spar winding finished"));
  EXPECT_FALSE(wrote("Payout files(s) created"));
  EXPECT_EQ(count_shown(112), 0);  // no band pattern offered
  EXPECT_EQ(files_in(here), (std::vector<std::string>{"circle.mnd", "run.PAR"}));
  for (const auto& line : lines) EXPECT_FALSE(line.starts_with("Created Mandrel File")) << line;
  // Just above that angle it winds, and so it does at the angle named, as
  // written; a hundredth below it, it does not.
  wind("above", {{11, testing::to_text(smallest + 0.01)}, {12, "circle.mnd"}, {19, "15"}},
       {{"circle.mnd", testing::circle_mandrel(30, 1)}});
  EXPECT_TRUE(wrote("Payout files(s) created"));
  wind("named", {{11, named}, {12, "circle.mnd"}, {19, "15"}},
       {{"circle.mnd", testing::circle_mandrel(30, 1)}});
  EXPECT_TRUE(wrote("Payout files(s) created")) << named;
  const std::string below = testing::fixed(smallest - 0.01, 2);
  const auto refused = wind("below", {{11, below}, {12, "circle.mnd"}, {19, "15"}},
                            {{"circle.mnd", testing::circle_mandrel(30, 1)}});
  EXPECT_FALSE(wrote("Payout files(s) created")) << below;
  EXPECT_EQ(files_in(refused), (std::vector<std::string>{"circle.mnd", "run.PAR"})) << below;
}

// On a shaft of 9 the fibre at 17.7 degrees turns on the dome, but the band
// pattern's correction lays a band at an angle that does not: the refusal
// names the angle typed, and the smallest angle above it, in hundredths, at
// which the run winds, the first pattern offered taken there as here. At
// another angle the run offers other bands and another pattern: the named
// angle winds, and every hundredth between the two is refused with nothing
// written.
TEST_F(SparEndDomeTest, APatternThatTakesABandOntoTheShaftNamesTheSmallestAngleThatWinds) {
  const auto circle =
      std::map<std::string, std::string>{{"circle.mnd", testing::circle_mandrel(30, 1)}};
  const auto records = [](const std::string& angle) {
    return std::map<int, std::string>{{11, angle}, {12, "circle.mnd"}, {19, "9"}};
  };
  const auto here = wind("pattern", records("17.7"), circle);
  const std::string said = "Error: at Wind Angle 17.700 the fibre does not turn on the dome";
  const auto lines = host.text.lines();
  const auto line = std::find_if(lines.begin(), lines.end(),
                                 [&](const std::string& l) { return l.starts_with(said); });
  ASSERT_NE(line, lines.end()) << ::testing::PrintToString(lines);
  EXPECT_EQ(count_shown(112), 1);  // the pattern was offered, then refused
  EXPECT_FALSE(wrote("Payout files(s) created"));
  EXPECT_EQ(files_in(here), (std::vector<std::string>{"circle.mnd", "run.PAR"}));
  const std::string named = line->substr(line->rfind(' ') + 1);
  const double smallest = testing::read_double(named);
  ASSERT_GT(smallest, 17.7);
  ASSERT_LE(smallest, 19.7);
  wind("named", records(named), circle);
  EXPECT_TRUE(wrote("Payout files(s) created")) << named;
  for (int hundredths = 1771; hundredths < std::lround(smallest * 100); ++hundredths) {
    const std::string angle = testing::fixed(hundredths / 100.0, 2);
    const auto below = wind("below_" + angle, records(angle), circle);
    EXPECT_FALSE(wrote("Payout files(s) created")) << angle << " winds, below " << named;
    EXPECT_EQ(files_in(below), (std::vector<std::string>{"circle.mnd", "run.PAR"})) << angle;
  }
}

// With a constant free length (clearance mode 0) the eye stands the dwell
// hold radius (100) along the fibre's tangent line; where that would swing
// it back round the axis over a dome's crown (the pair of sections at 65
// degrees), it slides on along the same line to the angle of the eye
// before, by at most the free length again. On every section of the end
// dome measurements (the circle numbered either way and in the dome
// sections written when none were given, the pair and the slot drawing on
// a shaft of 3 and of 10), box ticked and not: every eye lies on its
// fibre's tangent line, ahead of the point, at the free length if not held
// to the angle of the eye before and at most twice it if held, no free
// span runs through the mandrel, in no end turn does the eye step back,
// and nothing is said of a step back.
TEST_F(SparEndDomeTest, AConstantFreeLengthSlidesOnAlongTheFibreRatherThanStepBack) {
  constexpr double kFreeLength = 100;  // the dwell hold radius
  for (const Section& c : sections()) {
    for (const char* box : {"+1", "-1"}) {
      const std::string name = std::string("free_length_") + c.name + box;
      SCOPED_TRACE(name);
      const auto here = wind(name,
                             {{11, c.wind_angle},
                              {12, c.outline},
                              {14, "0"},
                              {16, box},
                              {18, c.dome_sections},
                              {19, c.shaft_radius}},
                             {{c.outline, c.file}});
      ASSERT_TRUE(wrote("Payout files(s) created")) << ::testing::PrintToString(host.text.lines());
      for (const auto& line : host.text.lines())
        EXPECT_FALSE(line.starts_with("Warning: the payout eye steps back")) << line;
      const WrittenMandrel mandrel = WrittenMandrel::read(ScratchFolder::read(here / "run.MND"));
      const PayoutFile pay = PayoutFile::read(here / "run.PAY");
      ASSERT_FALSE(pay.fibre.empty());
      std::map<std::string, int> faults;
      const auto fault = [&](const char* kind, const std::string& what) {
        if (faults[kind]++ < 4) ADD_FAILURE() << what;
      };
      for (std::size_t i = 0; i < pay.fibre.size(); ++i) {
        const auto& p = pay.fibre[i];
        const auto& e = pay.eye[i];
        const auto& d = pay.direction[i];
        const double dd = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        const Point3 u{d.x / dd, d.y / dd, d.z / dd};
        const Point3 to{e.x - p.x, e.y - p.y, e.z - p.z};
        const double t = to[0] * u[0] + to[1] * u[1] + to[2] * u[2];
        const double off = norm(minus(to, {t * u[0], t * u[1], t * u[2]}));
        // Each written to five digits: the eye and the point as far as those
        // digits tell, the direction to a part in 10^5 over the free length.
        const double digits = 2 * (testing::half_last_digit(std::hypot(e.y, e.z), kEyeDigits) +
                                   testing::half_last_digit(std::fabs(e.x) + 1, kEyeDigits) +
                                   testing::half_last_digit(std::hypot(p.y, p.z), kFibreDigits) +
                                   testing::half_last_digit(std::fabs(p.x) + 1, kFibreDigits)) +
                              2e-5 * std::fabs(t);
        if (off > digits)
          fault("line", "the eye of record " + std::to_string(i) + " lies " +
                            testing::fixed(off, 4) + " off its fibre's line");
        const bool held =
            i > 0 && testing::holds_angle_of(pay.eye[i - 1].y, pay.eye[i - 1].z, e.y, e.z);
        if (held ? t < kFreeLength - digits || t > 2 * kFreeLength + digits
                 : std::fabs(t - kFreeLength) > digits)
          fault(held ? "held" : "free", "the eye of record " + std::to_string(i) + " stands " +
                                            testing::fixed(t, 4) + " along its line" +
                                            (held ? ", held" : ""));
        if (span_through(mandrel, p, e))
          fault("span",
                "the free span of record " + std::to_string(i) + " runs through the mandrel");
      }
      const auto runs = testing::spar_turns_and_passes(ScratchFolder::read(here / "run.PAY"));
      ASSERT_GE(runs.size(), 8u);
      const double sense = sense_of(runs[1]);
      // In each end turn, from the last eye of the pass before it to the
      // first of the pass after it, the eye goes on round or stands, as far
      // as the digits of each tell.
      const auto goes_on = [&](std::size_t turn, const Point3& from, const Point3& to) {
        const double step = sense * around(from, to);
        if (step < -(testing::polar_rounding(from[1], from[2], kEyeDigits) +
                     testing::polar_rounding(to[1], to[2], kEyeDigits)))
          fault("eye", "turn " + std::to_string(turn) + ": the eye steps back by " +
                           testing::fixed(-step * 180 / M_PI, 4) + " degrees");
      };
      for (std::size_t k = 0; k + 1 < runs.size(); k += 2) {
        Point3 before = k > 0 ? runs[k - 1].eye.back() : runs[k].eye.front();
        for (const Point3& eye : runs[k].eye) {
          goes_on(k / 2, before, eye);
          before = eye;
        }
        goes_on(k / 2, before, runs[k + 1].eye.front());
      }
      for (const auto& [kind, count] : faults) ADD_FAILURE() << count << " faults: " << kind;
    }
  }
}

}  // namespace
}  // namespace wyndra
