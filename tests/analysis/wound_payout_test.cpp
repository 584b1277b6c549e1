// Windings of the tests' own laying (helices with turnarounds, hoops, cones)
// through Create Payout after the thickness build-up: what the thickness
// table, the thickness file and the grown mandrel say against closed forms,
// and the eyes against the cut of each fibre's line with the envelope.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "../support/numbers.h"
#include "analysis/payout_creation/create_payout.h"
#include "base/catalogue.h"
#include "base/edit_format.h"
#include "base/free_form.h"
#include "base/header_variables.h"
#include "base/vector_math.h"
#include "base/written_digits.h"
#include "path/payout_preparation.h"
#include "thickness_fixture.h"
#include "wound_paths.h"

namespace wyndra {
namespace {

using testing::kPi;
using testing::kWindingDegree;
using testing::LaidWinding;
using testing::WindingMeridian;
using testing::WindingStretch;

// A payout record as its two lines read back: fibre point, direction, eye.
struct WoundRecord {
  Vec3 fibre{}, direction{}, eye{};
};

// The point records of a payout file, and the count its header states.
std::vector<WoundRecord> wound_records(const std::vector<std::string>& lines, int& stated) {
  std::vector<WoundRecord> records;
  std::size_t i = 3;
  while (i < lines.size() && lines[i].starts_with("$")) ++i;
  stated = i < lines.size() ? std::stoi(lines[i++]) : -1;
  while (i + 1 < lines.size()) {
    if (lines[i].starts_with("ANR")) {
      ++i;
      continue;
    }
    WoundRecord r;
    double free_length = 0, running = 0;
    EXPECT_EQ(parse_free_form(lines[i], r.fibre[0], r.fibre[1], r.fibre[2], r.direction[0],
                              r.direction[1], r.direction[2]),
              ReadStatus::ok);
    EXPECT_EQ(parse_free_form(lines[i + 1], r.eye[0], r.eye[1], r.eye[2], free_length, running),
              ReadStatus::ok);
    records.push_back(r);
    i += 2;
  }
  return records;
}

// An envelope profile: rows (X, R) turned about the axis.
using EnvelopeRows = std::vector<std::array<double, 2>>;

// Where the line P + t D (t > 0) first meets the envelope, computed here
// segment by segment: a ring where two rows share their X, else the cone
// through them, the cut taken only between their X; none when it meets no
// segment.
std::optional<double> envelope_cut(const EnvelopeRows& rows, const Vec3& p, const Vec3& d) {
  std::optional<double> best;
  const auto take = [&](double t, double x0, double x1) {
    const double x = p[0] + t * d[0];
    if (t > 0 && (x - x0) * (x - x1) <= 0 && (!best || t < *best)) best = t;
  };
  for (std::size_t i = 1; i < rows.size(); ++i) {
    const auto [x0, r0] = rows[i - 1];
    const auto [x1, r1] = rows[i];
    if (x0 == x1) {
      if (d[0] == 0) continue;
      const double t = (x0 - p[0]) / d[0];
      const double r = std::hypot(p[1] + t * d[1], p[2] + t * d[2]);
      if (t > 0 && (r - r0) * (r - r1) <= 0 && (!best || t < *best)) best = t;
      continue;
    }
    // |P_yz + t D_yz| = c + g (P_x + t D_x), the cone's radius along the line.
    const double g = (r1 - r0) / (x1 - x0);
    const double c = r0 - g * x0 + g * p[0];
    const double a = d[1] * d[1] + d[2] * d[2] - g * g * d[0] * d[0];
    const double b = 2 * (p[1] * d[1] + p[2] * d[2] - g * d[0] * c);
    const double k = p[1] * p[1] + p[2] * p[2] - c * c;
    if (a == 0) {
      if (b != 0) take(-k / b, x0, x1);
      continue;
    }
    const double disc = b * b - 4 * a * k;
    if (disc < 0) continue;
    for (const double s : {-1.0, 1.0}) take((-b + s * std::sqrt(disc)) / (2 * a), x0, x1);
  }
  return best;
}

// The envelope's radius at x, where its rows reach x.
std::optional<double> envelope_radius_at(const EnvelopeRows& rows, double x) {
  for (std::size_t i = 1; i < rows.size(); ++i) {
    const auto [x0, r0] = rows[i - 1];
    const auto [x1, r1] = rows[i];
    if (x0 < x1 && x0 <= x && x <= x1) return r0 + (x - x0) * (r1 - r0) / (x1 - x0);
  }
  return std::nullopt;
}

// The rows of a thickness table as a free-form reader takes them: X, R,
// angle, t/t0, slope.
using Th2Rows = std::vector<std::array<double, 5>>;

class WoundPayoutTest : public testing::ThicknessTest {
 protected:
  // The winding as a path design leaves it in the store: one circuit of a
  // type with a mirrored return half.
  void lay(const LaidWinding& path) {
    set_path(path.points, path.start);
    session.path.step.path_direction = path.end;
    session.program.winding_type = 15;
  }
  // Create Payout from the cut of the path on: the thickness options
  // answered with the boxes and values, the best band pattern without its
  // dialog, the files named W.*.
  int create(std::vector<int> boxes, std::vector<std::pair<int, std::string>> typed) {
    BuildUpState& b = session.payout.build_up;
    b.work_file_name = "W";
    b.thickness_file_name = "W.THK";
    session.program.payout_file_name = "W.PAY";
    store_header_line(session, "$BAND-PAT-MODE=0", 1);
    prepared = PreparedPath{};
    const int cut = cut_payout_path(session, prepared);
    if (cut < 0) return cut;
    answer_options(std::move(boxes), std::move(typed));
    const int built = build_up();
    if (built < 0) return built;
    return payout_after_build_up(session, prepared, {flags[0], flags[1], flags[2]}, 0);
  }
  Th2Rows th2_rows(const std::string& name) {
    Th2Rows rows;
    const auto lines = lines_of(name);
    for (std::size_t i = 1; i < lines.size(); ++i) {
      std::array<double, 5> v{};
      if (parse_free_form(lines[i], v[0], v[1], v[2], v[3], v[4]) != ReadStatus::ok) break;
      rows.push_back(v);
    }
    return rows;
  }

  // The fibre lines of the whole circuit the payout is made of, in order:
  // the prepared path's points, then their mirror images in the meridian
  // plane of its last point back to the first. Each leaves along its step
  // from the point before; the first and the last round the axis, the way
  // the path turns.
  std::vector<std::pair<Vec3, Vec3>> circuit_lines() const {
    const std::vector<Vec3>& p = prepared.points;
    const std::size_t n = p.size();
    const auto angle = [](const Vec3& q) { return std::atan2(q[2], q[1]); };
    const auto wrap = [](double a) { return std::remainder(a, 2 * kPi); };
    const double h = angle(p.back());
    std::vector<Vec3> circuit = p;
    for (std::size_t j = 1; j < n; ++j) {
      const Vec3& q = p[n - 1 - j];
      const double r = std::hypot(q[1], q[2]);
      const double a = 2 * h - angle(q);
      circuit.push_back({q[0], r * std::cos(a), r * std::sin(a)});
    }
    double turn = 0;
    for (std::size_t k = 1; k < n; ++k) turn += wrap(angle(p[k - 1]) - angle(p[k]));
    // Round the axis at q, the way the angle falls when the turn is positive.
    const auto round = [](const Vec3& q, double sense) {
      const double r = std::hypot(q[1], q[2]);
      const double s = sense > 0 ? -1 : 1;
      return Vec3{0, -s * q[2] / r, s * q[1] / r};
    };
    std::vector<std::pair<Vec3, Vec3>> lines;
    lines.push_back({circuit[0], round(circuit[0], wrap(angle(p[0]) - angle(p[1])))});
    for (std::size_t k = 1; k < circuit.size(); ++k)
      lines.push_back({circuit[k], k + 1 == circuit.size()
                                       ? round(circuit[k], turn)
                                       : vec::unit(vec::sub(circuit[k], circuit[k - 1]))});
    return lines;
  }

  PreparedPath prepared;
};

// A winding started on the symmetry plane of a mandrel with a symmetry end
// is mirrored through the plane into a hoop-to-hoop path: its table is the
// same on both sides of the plane, row for row, and in the body it is the
// band's closed form N BW / (pi R cos a), the angle a that of the helix the
// band pattern fitted (tan a = f tan 55 degrees on the cylinder).
TEST_F(WoundPayoutTest, ASymmetricWindingHasASymmetricTable) {
  write("HALF.MND", "XRDATA\n1\n2\n0 50 0 0\n100 50 0 0\n2\n0 80 0 0\n110 80 0 0\n");
  load_mandrel("HALF.MND");
  // From the plane at 55 degrees, round the hoop near X 71 and a few
  // points back.
  const WindingMeridian cylinder{0, 50, 0};
  lay(lay_winding(cylinder, 0, 0.3, {{55, 55, 65 / std::cos(55 * kWindingDegree)}, {55, 125, 40}},
                  1.0));
  ASSERT_EQ(create({kThkWriteTh2}, {{kThkBandWidth, "5"}, {kThkPlyThickness, "0.5"}}), 0);
  const Th2Rows rows = th2_rows("W.TH2");
  ASSERT_GT(rows.size(), 400u);
  std::map<long, std::array<double, 5>> at;  // by station, in quarters
  for (const auto& row : rows) at[std::lround(row[0] * 4)] = row;
  const long last = std::lround(rows.back()[0] * 4);
  EXPECT_EQ(std::lround(rows.front()[0] * 4), -last);
  for (const auto& [k, row] : at) {
    SCOPED_TRACE(::testing::Message() << "station " << row[0]);
    const auto mirror = at.find(-k);
    ASSERT_NE(mirror, at.end());
    EXPECT_NEAR(row[3], mirror->second[3], 2e-5 + 2e-4 * row[3]);
    EXPECT_NEAR(row[2], mirror->second[2], 2e-3);
  }
  const double n = session.payout.no_passes;
  const double a = std::atan(prepared.factor * std::tan(55 * kWindingDegree));
  const double closed = n * 5 / (kPi * 50 * std::cos(a));
  for (const double x : {-40.0, -20.0, 0.0, 20.0, 40.0})
    EXPECT_NEAR(at.at(std::lround(x * 4))[3], closed, 2e-3 * closed) << x;
}

// Windings on X,R mandrels with turnarounds at both ends, each through
// Create Payout inside envelopes shorter and longer than the path, close
// to the mandrel and far from it. Either the payout is written and every
// eye lies where the fibre's line from its point, as the record gives
// them, meets the envelope (computed here, to the file's digits); or some
// points' lines meet no envelope, and the run is refused with no file
// written, naming the first such point, how many there are, and how far
// the envelope must reach: as far as the furthest of them reaches the
// radius of the end it runs out past.
TEST_F(WoundPayoutTest, EveryEyeIsOnTheEnvelopeOrTheRunIsRefusedWithNothingWritten) {
  struct Winding {
    const char* name;
    WindingMeridian surface;
    double m0;  // where it starts on the meridian
    std::vector<WindingStretch> plan;
    double step;
  };
  const double hoop = std::atan(2 * kPi * 50 / 5) / kWindingDegree;  // a band width a turn
  const Winding windings[] = {
      {"helix 55",
       {0, 50, 0},
       25,
       {{125, 55, 20}, {55, 55, 150 / std::cos(55 * kWindingDegree)}, {55, 125, 20}},
       1.0},
      {"helix 30",
       {0, 50, 0},
       25,
       {{150, 30, 30}, {30, 30, 140 / std::cos(30 * kWindingDegree)}, {30, 150, 30}},
       1.0},
      {"hoop",
       {0, 50, 0},
       25,
       {{180 - hoop, hoop, 20},
        {hoop, hoop, 150 / std::cos(hoop * kWindingDegree)},
        {hoop, 180 - hoop, 20}},
       2.0},
      {"cone 45",
       {0, 50, 10 * kWindingDegree},
       25,
       {{135, 45, 25}, {45, 45, 190}, {45, 135, 25}},
       1.0},
  };
  struct Envelope {
    const char* name;
    EnvelopeRows rows;
  };
  const Envelope envelopes[] = {
      {"the fixture's, -10 to 210 at 80", {{-10, 80}, {210, 80}}},
      {"long, at 80", {{-300, 80}, {500, 80}}},
      {"long, 0.5 above the cylinder", {{-300, 50.5}, {500, 50.5}}},
      {"long, far out", {{-1000, 400}, {1200, 400}}},
      {"short, 30 to 170", {{30, 80}, {170, 80}}},
      {"closed ends", {{-20, 0}, {-20, 90}, {220, 90}, {220, 0}}},
      {"a cone over the cone", {{-300, 30}, {500, 171}}},
  };
  int refused = 0;
  int written = 0;
  for (const Winding& w : windings) {
    for (const Envelope& e : envelopes) {
      SCOPED_TRACE(std::string(w.name) + " in " + e.name);
      const std::size_t boxes_before = boxes().size();
      // The boxes of this run that say the envelope is at fault.
      const auto envelope_boxes = [&] {
        std::vector<std::string> found;
        const std::vector<std::string> all = boxes();
        for (std::size_t i = boxes_before; i < all.size(); ++i)
          if (all[i].starts_with(get_message_utf8(session, 95))) found.push_back(all[i]);
        return found;
      };
      std::string text = "XRDATA\n0\n2\n0 50 0 0\n200 " +
                         testing::to_text(w.surface.r(200 / std::cos(w.surface.psi))) + " 0 0\n" +
                         std::to_string(e.rows.size()) + "\n";
      for (const auto& [x, r] : e.rows)
        text += testing::to_text(x) + " " + testing::to_text(r) + " 0 0\n";
      write("M.MND", text);
      load_mandrel("M.MND");
      for (const char* name : {"W.PAY", "W.THK", "W.TH2", "GROWN.MND"})
        std::filesystem::remove(folder / name);
      lay(lay_winding(w.surface, w.m0, 0.2, w.plan, w.step));
      host.files.queue(path("W.THK"));
      host.files.queue(path("GROWN.MND"));
      const int status =
          create({kThkWriteThk, kThkWriteTh2, kThkUpdateMandrel, kThkNoFilter, kThkNoReverseFilter},
                 {{kThkBandWidth, "5"}, {kThkPlyThickness, "0.5"}, {kThkClearance, "30"}});
      // The lines that meet no envelope, by the model: how many, the first,
      // those that start outside it, and how far along X the envelope must
      // reach at each end, where each line reaches the end's radius.
      const auto lines = circuit_lines();
      std::vector<std::size_t> misses;
      int outside = 0;
      std::optional<double> reach[2];  // below the first row, beyond the last
      for (std::size_t k = 0; k < lines.size(); ++k) {
        const auto& [p, d] = lines[k];
        if (envelope_cut(e.rows, p, d)) continue;
        misses.push_back(k + 1);
        const double r = std::hypot(p[1], p[2]);
        const std::optional<double> around = envelope_radius_at(e.rows, p[0]);
        if (!around || r >= *around) {
          ++outside;
          continue;
        }
        const bool high = d[0] > 0;
        const double end = (high ? e.rows.back() : e.rows.front())[1];
        const double a = d[1] * d[1] + d[2] * d[2];
        const double b = 2 * (p[1] * d[1] + p[2] * d[2]);
        const double t = (-b + std::sqrt(b * b - 4 * a * (r * r - end * end))) / (2 * a);
        const double x = p[0] + t * d[0];
        std::optional<double>& far = reach[high ? 1 : 0];
        if (!far || (high ? x > *far : x < *far)) far = x;
      }
      host.files.drop_pending();
      if (!misses.empty()) {
        ++refused;
        EXPECT_LT(status, 0);
        for (const char* name : {"W.PAY", "W.THK", "W.TH2", "GROWN.MND"})
          EXPECT_FALSE(exists(name)) << name;
        const std::vector<std::string> said_boxes = envelope_boxes();
        EXPECT_EQ(said_boxes.size(), 1u);
        if (said_boxes.size() != 1) continue;
        const std::string& said = said_boxes[0];
        const std::vector<std::string> parts = {
            "point " + std::to_string(misses.front()) + " ",
            misses.size() == 1 ? "the fibre from" : std::to_string(misses.size()) + " points",
            outside == 0         ? ""
            : misses.size() == 1 ? "it lies outside the envelope"
                                 : std::to_string(outside) + " lie outside the envelope",
            reach[0] ? "must reach X " + format_real("(F0.3)", *reach[0]).value() : "",
            reach[1] ? "must reach X " + format_real("(F0.3)", *reach[1]).value() : ""};
        for (const std::string& part : parts)
          EXPECT_NE(said.find(part), std::string::npos) << said << "\n" << part;
        continue;
      }
      ++written;
      ASSERT_EQ(status, 0);
      EXPECT_EQ(envelope_boxes(), std::vector<std::string>{});
      int stated = 0;
      const std::vector<WoundRecord> records = wound_records(lines_of("W.PAY"), stated);
      EXPECT_EQ(stated, static_cast<int>(records.size()));
      EXPECT_GE(records.size() + 5, lines.size());
      for (std::size_t i = 0; i < records.size(); ++i) {
        const WoundRecord& r = records[i];
        const std::optional<double> t = envelope_cut(e.rows, r.fibre, r.direction);
        ASSERT_TRUE(t) << "record " << i + 1;
        const Vec3 cut = vec::add(r.fibre, vec::scale(r.direction, *t));
        for (std::size_t k = 0; k < 3; ++k)
          EXPECT_NEAR(r.eye[k], cut[k], half_last_digit(cut[k], 5) + 1e-6 * (1 + *t))
              << "record " << i + 1 << " axis " << k;
      }
    }
  }
  // The sweep holds both outcomes.
  EXPECT_GT(refused, 4);
  EXPECT_GT(written, 4);
}

// A thickness file's point records: X (in single precision, as a profile
// holds it) and the thickness T.
std::vector<std::array<double, 2>> thk_points(const std::vector<std::string>& lines) {
  std::vector<std::array<double, 2>> points;
  for (std::size_t i = 4; i < lines.size(); ++i) {
    int number = 0;
    double x = 0, r = 0, angle = 0, t = 0, slope = 0;
    EXPECT_EQ(parse_free_form(lines[i], number, x, r, angle, t, slope), ReadStatus::ok) << lines[i];
    // The X as the profile holds it, in single precision.
    points.push_back({static_cast<float>(x), t});
  }
  return points;
}

// The laminate the thickness file gives at a station X: the thickness of
// every pass of the path over it, each taken between the two records on
// either side (the first record alone where it lies on X).
double thk_at(const std::vector<std::array<double, 2>>& points, double x) {
  double sum = points.front()[0] == x ? points.front()[1] : 0.0;
  for (std::size_t i = 1; i < points.size(); ++i) {
    const auto [xp, tp] = points[i - 1];
    const auto [xr, tr] = points[i];
    if ((xp < x && x <= xr) || (xr <= x && x < xp)) sum += tp + (x - xp) * (tr - tp) / (xr - xp);
  }
  return sum;
}

// "Update Mandrel" after helical and hoop layers, on a profile of two rows
// and on one of many: every row of the grown mandrel is the old radius at
// its X plus the laminate the thickness file gives there, and between its
// rows the grown profile follows the laminate along the wound length, where
// the thickness file gives the closed form N BW t0 / (pi R cos a).
TEST_F(WoundPayoutTest, TheGrownMandrelIsTheMandrelPlusTheLaminateAtEachStation) {
  const double hoop = std::atan(2 * kPi * 50 / 5) / kWindingDegree;
  struct Winding {
    const char* name;
    double angle;  // of the body, degrees
    std::vector<WindingStretch> plan;
    double step;
  } windings[] = {
      {"helix 55",
       55,
       {{125, 55, 20}, {55, 55, 150 / std::cos(55 * kWindingDegree)}, {55, 125, 20}},
       1.0},
      {"hoop",
       hoop,
       {{180 - hoop, hoop, 20},
        {hoop, hoop, 150 / std::cos(hoop * kWindingDegree)},
        {hoop, 180 - hoop, 20}},
       2.0},
  };
  std::vector<double> many;
  for (int i = 0; i <= 40; ++i) many.push_back(5.0 * i);
  const std::vector<std::vector<double>> profiles = {{0, 200}, many};
  for (const Winding& w : windings) {
    for (const std::vector<double>& xs : profiles) {
      SCOPED_TRACE(::testing::Message() << w.name << " on " << xs.size() << " rows");
      std::string text = "XRDATA\n0\n" + std::to_string(xs.size()) + "\n";
      for (const double x : xs) text += testing::to_text(x) + " 50 0 0\n";
      write("P.MND", text + "2\n-500 300 0 0\n700 300 0 0\n");
      load_mandrel("P.MND");
      std::filesystem::remove(folder / "GROWN.MND");
      lay(lay_winding({0, 50, 0}, 25, 0.2, w.plan, w.step));
      host.files.queue(path("W.THK"));
      host.files.queue(path("GROWN.MND"));
      ASSERT_EQ(create({kThkWriteThk, kThkUpdateMandrel},
                       {{kThkBandWidth, "5"}, {kThkPlyThickness, "0.5"}, {kThkClearance, "30"}}),
                0);
      const auto points = thk_points(lines_of("W.THK"));
      ASSERT_GT(points.size(), 100u);
      double x_min = points.front()[0], x_max = x_min;
      for (const auto& [x, t] : points) {
        x_min = std::min(x_min, x);
        x_max = std::max(x_max, x);
      }
      // The thickness file's body: the closed form.
      const double closed =
          session.payout.no_passes * 5 * 0.5 / (kPi * 50 * std::cos(w.angle * kWindingDegree));
      EXPECT_NEAR(thk_at(points, 100), closed, 1e-3 * closed);

      load_mandrel("GROWN.MND");
      const MandrelState& m = session.mandrel;
      ASSERT_GE(m.NOPNT, static_cast<int>(xs.size()));
      std::vector<std::array<double, 2>> grown;
      for (int i = 0; i < m.NOPNT; ++i)
        grown.push_back(
            {m.MAN[static_cast<std::size_t>(i)].x, m.MAN[static_cast<std::size_t>(i)].r});
      for (std::size_t i = 0; i < grown.size(); ++i) {
        const auto [x, r] = grown[i];
        // The end rows keep their radii.
        const double laminate = i == 0 || i + 1 == grown.size() ? 0.0 : thk_at(points, x);
        EXPECT_NEAR(r, 50 + laminate, 2e-5 * r + 1e-6 * laminate) << "row at X " << x;
      }
      // Along the wound length, a hundredth of the laminate at most from
      // the mandrel plus the laminate at each station.
      const auto profile_at = [&grown](double x) {
        for (std::size_t i = 1; i < grown.size(); ++i)
          if (grown[i - 1][0] <= x && x <= grown[i][0] && grown[i - 1][0] < grown[i][0])
            return grown[i - 1][1] + (x - grown[i - 1][0]) * (grown[i][1] - grown[i - 1][1]) /
                                         (grown[i][0] - grown[i - 1][0]);
        return -1.0;
      };
      for (const auto& [x, t] : points) {
        if (x < x_min + 10 || x > x_max - 10) continue;
        EXPECT_NEAR(profile_at(x), 50 + thk_at(points, x), 0.01 * closed) << "X " << x;
      }
    }
  }
}

// A ply thickness or band width no laminate can have ends Create Payout by
// its field's name, typed in the thickness options: OK says why and keeps
// the dialog, Escape leaves it, and no payout, thickness file, table or
// grown mandrel is written. A band too wide to make one cycle is refused by
// the build-up after the dialog.
TEST_F(WoundPayoutTest, AnAbsurdPlyOrBandEndsTheRunByNameWithNothingWritten) {
  struct Case {
    const char* band_width;
    const char* ply;
    const char* field;
  } cases[] = {
      {"5", "nan", "Band-Thickness (t0)"},  {"5", "inf", "Band-Thickness (t0)"},
      {"5", "1e30", "Band-Thickness (t0)"}, {"5", "0", "Band-Thickness (t0)"},
      {"5", "-0.5", "Band-Thickness (t0)"}, {"1e30", "0.5", "Band-Width (BW)"},
      {"inf", "0.5", "Band-Width (BW)"},
  };
  write("M.MND", "XRDATA\n0\n2\n0 50 0 0\n200 50 0 0\n2\n-300 80 0 0\n500 80 0 0\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.band_width) + " " + c.ply);
    load_mandrel("M.MND");
    for (const char* name : {"W.PAY", "W.THK", "W.TH2", "GROWN.MND"})
      std::filesystem::remove(folder / name);
    lay(lay_winding(WindingMeridian{0, 50, 0}, 25, 0.2,
                    {{125, 55, 20}, {55, 55, 150 / std::cos(55 * kWindingDegree)}, {55, 125, 20}},
                    1.0));
    host.files.queue(path("W.THK"));
    host.files.queue(path("GROWN.MND"));
    const std::size_t boxes_before = boxes().size();
    BuildUpState& b = session.payout.build_up;
    b.work_file_name = "W";
    b.thickness_file_name = "W.THK";
    session.program.payout_file_name = "W.PAY";
    store_header_line(session, "$BAND-PAT-MODE=0", 1);
    prepared = PreparedPath{};
    ASSERT_GE(cut_payout_path(session, prepared), 0);
    host.dialog_host.queue([&c](platform::Dialog& d) {
      d.user_set_text(kThkBandWidth, c.band_width);
      d.user_set_text(kThkPlyThickness, c.ply);
      for (const int id : {kThkWriteThk, kThkWriteTh2, kThkUpdateMandrel}) d.user_check(id, true);
      d.user_click(platform::id_ok);
      if (!d.ended()) d.command(platform::id_cancel, platform::notify::clicked);  // Escape
    });
    int status = build_up();
    if (status >= 0)
      status = payout_after_build_up(session, prepared, {flags[0], flags[1], flags[2]}, 0);
    host.files.drop_pending();
    EXPECT_LT(status, 0);
    for (const char* name : {"W.PAY", "W.THK", "W.TH2", "GROWN.MND"})
      EXPECT_FALSE(exists(name)) << name;
    const std::vector<std::string> all = boxes();
    ASSERT_EQ(all.size(), boxes_before + 1);
    EXPECT_TRUE(all.back().starts_with(c.field)) << all.back();
  }
}

}  // namespace
}  // namespace wyndra
