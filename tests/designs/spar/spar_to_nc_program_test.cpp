// The low-angle spar windings carried down the whole chain: the options
// dialog and the sheet of design type 16, the payout file they leave read
// back by the post-processor and turned into the NC program of a machine.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "../../post/post_run_fixture.h"
#include "../../support/numbers.h"
#include "../design_bench.h"
#include "designs/axisymmetric/formwiz_commands.h"
#include "designs/shaped/formwiz_shaped.h"
#include "designs/shaped/spar/spar_dialogs.h"

namespace wyndra {
namespace {

namespace id = spar_id;

constexpr int kSparDesign = 16;
constexpr int kPatternList = 1046;
constexpr int kMachineType = 5;
constexpr double kRotationGearing = 2.0;  // of the test machine's A axis

class SparToNcProgram : public testing::PostRunFixture {
 protected:
  // One winding typed into the sheet (with the rotation box as given) and
  // calculated as job.par, the first band pattern taken, then the options
  // dialog closed.
  void wind(int button, const std::map<int, std::string>& fields,
            std::optional<bool> rotation_plus = std::nullopt) {
    host.dialog_host.queue([button](platform::Dialog& d) { d.user_click(button); });
    host.dialog_host.queue([this, fields, rotation_plus](platform::Dialog& d) {
      for (const auto& [box, text] : fields) d.user_set_text(box, text);
      if (rotation_plus) d.user_check(id::rotation_plus, *rotation_plus);
      host.files.queue(path("job.par"));
      d.user_click(id::calculate);
    });
    host.dialog_host.queue([](platform::Dialog& d) {
      d.user_select(kPatternList, 0);
      d.user_click(platform::id_ok);
    });
    host.dialog_host.queue([](platform::Dialog& d) { d.user_click(id::cancel); });
    std::string name;
    int length = 0;
    formwiz_dispatch(session, kSparDesign, name, length, 0, 30);
  }
};

struct Winding {
  const char* name;
  int button;
  std::map<int, std::string> fields;
  std::string program;
};

// The rotation of the payout eye about the axis from the first point to the
// last, degrees: the mandrel turns to follow the eye.
double eye_rotation(const testing::PayoutFile& pay) {
  double sum = 0;
  for (std::size_t i = 1; i < pay.eye.size(); ++i) {
    double d =
        std::atan2(pay.eye[i].y, pay.eye[i].z) - std::atan2(pay.eye[i - 1].y, pay.eye[i - 1].z);
    while (d > M_PI) d -= 2 * M_PI;
    while (d < -M_PI) d += 2 * M_PI;
    sum += d;
  }
  return sum * 180 / M_PI;
}

TEST_F(SparToNcProgram, ProgramTurnsAndTravelsAsThePayoutEye) {
  write("spar_pair.mnd",
        read_text(std::string(WYNDRA_TEST_DATA_DIR) + "/designs/spar/spar_pair.mnd"));
  const std::map<int, std::string> common{
      {id::start_x, "0"},        {id::finish_x, "1000"},
      {id::min_arc, "20"},       {id::end_plane_1, "-10"},
      {id::end_plane_2, "1010"}, {id::band_width, "25"},
      {id::wind_angle, "12"},    {id::dxf_name, "spar_pair.mnd"},
      {id::dome_length, "40"},   {id::dwell_hold_radius, "100"}};
  auto domes = common;
  domes[id::dome_sections] = "3";
  domes[id::shaft_radius] = "10";
  domes[id::shaft_length] = "20";
  auto bosses = common;
  bosses[id::dome_sections] = "40";
  bosses[id::shaft_radius] = "20";
  bosses[id::shaft_length] = "150";
  bosses[id::boss_rotation] = "0";
  const Winding windings[] = {{"end domes", id::low_angle_end_plate, domes, "DOMES.PRG"},
                              {"bosses", id::low_angle_boss, bosses, "BOSSES.PRG"}};
  ASSERT_EQ(read_config(testing::gcode_machine()), 0);
  connect_shaped_designers(session);
  for (const Winding& w : windings) {
    SCOPED_TRACE(w.name);
    wind(w.button, w.fields);
    EXPECT_TRUE(host.dialog_host.boxes.empty());
    ASSERT_TRUE(exists("job.PAY"));
    const auto pay = testing::PayoutFile::read(path("job.PAY"));
    ASSERT_GT(pay.fibre.size(), 100u);
    for (std::size_t i = 0; i < pay.eye.size(); ++i) {
      const auto& p = pay.fibre[i];
      const auto& e = pay.eye[i];
      ASSERT_TRUE(std::isfinite(e.x) && std::isfinite(e.y) && std::isfinite(e.z)) << i;
      // The eye stands off the mandrel, never inside the section.
      EXPECT_GE(std::hypot(e.y, e.z) + 1e-6, std::hypot(p.y, p.z) - 30) << i;
    }

    answer_run("job.PAY", w.program, 3.0);
    run(kMachineType);
    EXPECT_TRUE(host.dialog_host.faults.empty());
    const testing::ProgramTravel travel =
        testing::program_travel(lines_of(w.program), kRotationGearing);
    ASSERT_TRUE(travel.parsed);
    const double turned = travel.turned;
    const double travelled = travel.travelled;
    EXPECT_NEAR(turned, eye_rotation(pay), 0.5);
    EXPECT_NEAR(travelled, pay.eye.back().x - pay.eye.front().x, 0.05);
    host.dialog_host.boxes.clear();
  }
}

// A section mandrel of a circle of radius 30 and its envelope of 60, 36
// points each, numbered the way of growing angle.
std::string circle_mandrel() {
  std::string text = "SECTION   (WYNDRA SPAR)\n     1\n     2\n    36\n";
  char line[120];
  for (double r : {30.0, 60.0}) {
    for (int i = 0; i < 36; ++i) {
      const double t = 2 * M_PI * i / 36;
      std::snprintf(line, sizeof line, "%6d  0.0  ", i + 1);
      text += line + wyndra::testing::fixed(r * std::sin(t), 9) + "  " +
              wyndra::testing::fixed(r * std::cos(t), 9) + "\n";
    }
  }
  return text;
}

// The A axis as a control runs the program: the main program in order, a
// sub program called by "M98 P<name> L<times>" run that many times to its
// "M99"; "G90" sets the axis, "G91" makes every A word a step. The steps
// in the order the machine makes them; empty with ok false when the program
// holds a word or a call it cannot follow.
struct AxisRun {
  std::vector<double> steps;
  bool ok = true;
};

AxisRun replay_a_axis(const std::vector<std::string>& lines) {
  AxisRun run;
  std::map<long long, std::size_t> programs;  // O number -> its first line
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].starts_with("O")) programs[std::stoll(lines[i].substr(1))] = i + 1;
  bool incremental = false;
  double a = 0;
  // Runs lines from `from` to M99 (a sub program) or M30 / the end.
  const auto execute = [&](auto& self, std::size_t from, int depth) -> void {
    for (std::size_t i = from; i < lines.size() && run.ok; ++i) {
      const auto words = testing::parse_nc_line(lines[i]);
      if (!words) {
        run.ok = false;
        ADD_FAILURE() << "cannot read " << lines[i];
        return;
      }
      double p = -1;
      double times = 1;
      bool call = false;
      for (const auto& w : *words) {
        if (w.letter == 'G' && w.value == 90) incremental = false;
        if (w.letter == 'G' && w.value == 91) incremental = true;
        if (w.letter == 'M' && (w.value == 99 || w.value == 30)) return;
        if (w.letter == 'M' && w.value == 98) call = true;
        if (w.letter == 'P') p = w.value;
        if (w.letter == 'L') times = w.value;
        if (w.letter == 'O' && depth == 0 && i > from) return;  // a sub program's text
      }
      if (call) {
        const auto sub = programs.find(static_cast<long long>(p));
        if (sub == programs.end() || depth > 4) {
          run.ok = false;
          ADD_FAILURE() << "no sub program for " << lines[i];
          return;
        }
        for (int k = 0; k < static_cast<int>(times) && run.ok; ++k)
          self(self, sub->second, depth + 1);
        continue;
      }
      for (const auto& w : *words) {
        if (w.letter != 'A') continue;
        const double step = incremental ? w.value : w.value - a;
        a += step;
        if (incremental) run.steps.push_back(step);
      }
    }
  };
  const auto main = std::find_if(lines.begin(), lines.end(),
                                 [](const std::string& l) { return l.starts_with("O"); });
  if (main == lines.end()) {
    run.ok = false;
    return run;
  }
  execute(execute, static_cast<std::size_t>(main - lines.begin()) + 1, 0);
  return run;
}

struct Outline {
  const char* name;
  const char* file;  // the outline field
  const char* wind_angle;
};

class SparNcAxis : public SparToNcProgram,
                   public ::testing::WithParamInterface<std::tuple<Outline, bool>> {};

// The mandrel turns one way through the whole winding: over each pass and
// each end-dome turn, the A axis the NC program drives never steps back.
TEST_P(SparNcAxis, TheMandrelNeverTurnsBack) {
  const auto& [outline, plus] = GetParam();
  write("circle.mnd", circle_mandrel());
  write("spar_pair.mnd",
        read_text(std::string(WYNDRA_TEST_DATA_DIR) + "/designs/spar/spar_pair.mnd"));
  write("slot.dxf",
        read_text(std::string(WYNDRA_TEST_DATA_DIR) + "/mandrel/dxf/sec_snv_r12_slot.dxf"));
  std::map<int, std::string> fields{{id::start_x, "0"},
                                    {id::finish_x, "1000"},
                                    {id::min_arc, "20"},
                                    {id::end_plane_1, "-10"},
                                    {id::end_plane_2, "1010"},
                                    {id::band_width, "25"},
                                    {id::wind_angle, outline.wind_angle},
                                    {id::dxf_name, outline.file},
                                    {id::dome_length, "40"},
                                    {id::dwell_hold_radius, "100"},
                                    {id::dome_sections, "3"},
                                    {id::shaft_radius, "10"},
                                    {id::shaft_length, "20"}};
  ASSERT_EQ(read_config(testing::gcode_machine("$EXPAND-NC-LOOPS=1\n")), 0);
  connect_shaped_designers(session);
  wind(id::low_angle_end_plate, fields, plus);
  ASSERT_TRUE(exists("job.PAY"));
  host.dialog_host.boxes.clear();

  const double eye_turned = eye_rotation(testing::PayoutFile::read(path("job.PAY")));
  answer_run("job.PAY", "JOB.PRG", 3.0);
  run(kMachineType);
  EXPECT_TRUE(host.dialog_host.faults.empty());
  const auto program = lines_of("JOB.PRG");
  const AxisRun axis = replay_a_axis(program);
  ASSERT_TRUE(axis.ok);
  ASSERT_GT(axis.steps.size(), 100u);
  double forward = 0;
  double back = 0;
  for (double step : axis.steps) (step > 0 ? forward : back) += std::fabs(step);
  // Turned one way, the other way not at all (a step of the last written
  // digit aside).
  const double against = std::min(forward, back);
  EXPECT_GT(std::max(forward, back), 360 * kRotationGearing);
  EXPECT_LE(against, 0.0011 * static_cast<double>(axis.steps.size())) << forward << " " << back;
  // And it turns as far as the payout eye goes round the axis.
  EXPECT_NEAR((forward - back) / kRotationGearing, eye_turned, 0.5);
  int reversals = 0;
  for (double step : axis.steps)
    if ((forward > back ? -step : step) > 0.0011 && reversals++ < 5)
      ADD_FAILURE() << "A steps back by " << step;
}

INSTANTIATE_TEST_SUITE_P(Outlines, SparNcAxis,
                         ::testing::Combine(::testing::Values(Outline{"circle", "circle.mnd", "20"},
                                                              Outline{"pair", "spar_pair.mnd",
                                                                      "12"},
                                                              Outline{"slot", "slot.dxf", "12"}),
                                            ::testing::Bool()),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) ? "_plus" : "_minus");
                         });

// A closed outline in the cross-section (y, z).
using Outline2 = std::vector<std::array<double, 2>>;

Outline2 round_outline(double a, double b, int points) {
  Outline2 o;
  for (int i = 0; i < points; ++i) {
    const double t = 2 * M_PI * i / points;
    o.push_back({a * std::sin(t), b * std::cos(t)});
  }
  return o;
}

// The slot of the drawing: flat faces z = +-20 from y = -50 to 50, closed
// by half circles of radius 20 about (+-50, 0), each cut into `chords`.
Outline2 slot_outline(int chords) {
  Outline2 o;
  for (int i = 0; i <= chords; ++i) {
    const double t = M_PI * i / chords;
    o.push_back({50 + 20 * std::sin(t), 20 * std::cos(t)});
  }
  for (int i = 0; i <= chords; ++i) {
    const double t = M_PI * i / chords;
    o.push_back({-50 - 20 * std::sin(t), -20 * std::cos(t)});
  }
  return o;
}

bool inside(const Outline2& o, double y, double z) {
  bool in = false;
  for (std::size_t i = 0, j = o.size() - 1; i < o.size(); j = i++) {
    if ((o[i][1] > z) != (o[j][1] > z) &&
        y < (o[j][0] - o[i][0]) * (z - o[i][1]) / (o[j][1] - o[i][1]) + o[i][0])
      in = !in;
  }
  return in;
}

// The nearest point of an outline: its distance, the arc position of the
// point measured from the first outline point and the segment holding it.
struct OnOutline {
  double distance = 1e300;
  double arc = 0;
  std::size_t segment = 0;
};
OnOutline nearest_on(const Outline2& o, double y, double z) {
  OnOutline best;
  double arc = 0;
  for (std::size_t i = 0; i < o.size(); ++i) {
    const auto& a = o[i];
    const auto& b = o[(i + 1) % o.size()];
    const double dy = b[0] - a[0];
    const double dz = b[1] - a[1];
    const double len = std::hypot(dy, dz);
    const double t = std::clamp(((y - a[0]) * dy + (z - a[1]) * dz) / (len * len), 0.0, 1.0);
    const double d = std::hypot(y - a[0] - t * dy, z - a[1] - t * dz);
    if (d < best.distance) best = {d, arc + t * len, i};
    arc += len;
  }
  return best;
}

// Where the outline crosses the +z half of the axis plane y = 0.
double up_radius(const Outline2& o) {
  for (std::size_t i = 0; i < o.size(); ++i) {
    const auto& a = o[i];
    const auto& b = o[(i + 1) % o.size()];
    if ((a[0] <= 0) == (b[0] <= 0) && a[0] != 0) continue;
    const double t = a[0] == b[0] ? 0 : a[0] / (a[0] - b[0]);
    const double z = a[1] + t * (b[1] - a[1]);
    if (z > 0) return z;
  }
  return 0;
}

double perimeter(const Outline2& o) {
  double sum = 0;
  for (std::size_t i = 0; i < o.size(); ++i)
    sum += std::hypot(o[(i + 1) % o.size()][0] - o[i][0], o[(i + 1) % o.size()][1] - o[i][1]);
  return sum;
}

// The outline's point at an arc position, any number of times round.
std::array<double, 2> outline_at(const Outline2& o, double s) {
  const double total = perimeter(o);
  s = std::fmod(s, total);
  if (s < 0) s += total;
  for (std::size_t i = 0; i < o.size(); ++i) {
    const auto& a = o[i];
    const auto& b = o[(i + 1) % o.size()];
    const double len = std::hypot(b[0] - a[0], b[1] - a[1]);
    if (s <= len) return {a[0] + (b[0] - a[0]) * s / len, a[1] + (b[1] - a[1]) * s / len};
    s -= len;
  }
  return o.front();
}

struct Point3 {
  double x, y, z;
};
Point3 operator-(const Point3& a, const Point3& b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Point3 operator+(const Point3& a, const Point3& b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Point3 operator*(double k, const Point3& a) {
  return {k * a.x, k * a.y, k * a.z};
}
double dot(const Point3& a, const Point3& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
double length(const Point3& v) {
  return std::sqrt(dot(v, v));
}
// The angle between two directions, degrees.
double turned(const Point3& u, const Point3& v) {
  const double c = dot(u, v) / (length(u) * length(v));
  return std::acos(std::clamp(c, -1.0, 1.0)) * 180 / M_PI;
}
// How far a step turns round the spar axis, degrees.
double around(const Point3& from, const Point3& to) {
  return std::remainder(std::atan2(to.y, to.z) - std::atan2(from.y, from.z), 2 * M_PI) * 180 / M_PI;
}

// The records of a payout from its first feed record on, cut there into
// the end turns and the passes, which alternate from a turn on: for each
// record its fibre point and direction, its eye and its free length.
struct Stretch {
  std::vector<Point3> fibre;
  std::vector<Point3> direction;
  std::vector<Point3> eye;
  std::vector<double> free_length;
};
std::vector<Stretch> turns_and_passes(const std::vector<std::string>& lines) {
  std::vector<Stretch> runs;
  std::size_t i = 0;
  while (i < lines.size() && !lines[i].starts_with("ANR121") && !lines[i].starts_with("ANR131"))
    ++i;
  for (++i; i < lines.size(); ++i) {
    if (lines[i].starts_with("ANR04")) {
      runs.emplace_back();
    } else if (!lines[i].starts_with("ANR") && !runs.empty() && i + 1 < lines.size()) {
      std::istringstream first(lines[i]);
      std::istringstream second(lines[++i]);
      Point3 p{}, d{}, e{};
      double l = 0;
      first >> p.x >> p.y >> p.z >> d.x >> d.y >> d.z;
      second >> e.x >> e.y >> e.z >> l;
      runs.back().fibre.push_back(p);
      runs.back().direction.push_back(d);
      runs.back().eye.push_back(e);
      runs.back().free_length.push_back(l);
    }
  }
  return runs;
}

// The spar as wound: the section from X = 0 to 1000 and, beyond each end,
// the elliptic dome of length 40 over the circle of radius R the turn lays
// it on (from a pass, where no turn lays it, the section drawn in). How far
// a point lies outside it (negative: inside).
struct SparBody {
  const Outline2& section;
  double x0 = 0;
  double x1 = 1000;
  double dome = 40;

  double clearance(const Point3& q, double dome_radius) const {
    if (q.x >= x0 && q.x <= x1) {
      const double off = nearest_on(section, q.y, q.z).distance;
      return inside(section, q.y, q.z) ? -off : off;
    }
    const double u = q.x > x1 ? q.x - x1 : x0 - q.x;
    if (u >= dome) return u - dome;
    const double c = std::sqrt(1 - (u / dome) * (u / dome));
    if (dome_radius <= 0) {
      // Seen from a pass: the section drawn in towards the axis as the
      // dome closes.
      const double off = c * nearest_on(section, q.y / c, q.z / c).distance;
      return inside(section, q.y / c, q.z / c) ? -off : off;
    }
    const double r = std::hypot(q.y, q.z);
    const double dome_r = dome_radius * c;
    if (r >= dome_r) return r - dome_r;
    // Inside: how deep, to the meridian ellipse.
    double deepest = 1e300;
    for (int k = 0; k <= 4000; ++k) {
      const double phi = M_PI / 2 * k / 4000;
      deepest =
          std::min(deepest, std::hypot(u - dome * std::sin(phi), r - dome_radius * std::cos(phi)));
    }
    return -deepest;
  }
  // Of the circles a turn lays its domes on, the one the point lies on.
  double dome_under(const Point3& p, double r_a, double r_b) const {
    const double u = p.x > x1 ? p.x - x1 : x0 - p.x;
    const double c = std::sqrt(std::max(0.0, 1 - (u / dome) * (u / dome)));
    const double r = std::hypot(p.y, p.z);
    return std::fabs(r - r_a * c) <= std::fabs(r - r_b * c) ? r_a : r_b;
  }
};

// The low-angle end-dome winding on each outline, with the rotation box
// ticked and not, measured as written and as the machine runs it:
// - at each end plane the fibre runs on from the pass over the dome and
//   from the dome into the next pass, turning no more than the pass's own
//   steps turn there on the section, and the dome's first step on its
//   curvature, and than the section itself makes it: the dome is round, so
//   where the outline is not square to the radius (the flat faces of the
//   slot) the surface folds along the end plane by the angle between the
//   outline and the circle there;
// - each pass starts within one arc step of where the turn came down;
// - every eye ends its fibre's free span: on the fibre's line ahead of the
//   point, within the envelope, the span clear of the spar and its domes,
//   never beyond an end plane from a pass, and from one record to the next
//   it moves no more than the fibre point, the fibre's turn over the free
//   length and the change of free length move it; on the round section it
//   goes round the axis one way only;
// - post-processed, the A axis turns one way only, as far as the eye goes.
TEST_F(SparToNcProgram, EndDomeWindingRunsOnSmoothlyWithTheEyeOnTheFreeSpan) {
  const double pi = M_PI;
  const struct {
    const char* name;
    const char* file;
    std::string text;
    double wind_angle;
    Outline2 section;
    Outline2 envelope;
    // Round, the eye goes round one way and the domes fit the section. On
    // the coarse polygon and on the slot's flat faces the fibre kinks where
    // the outline or the dome's circle meets the next face, and its line,
    // which holds the eye, with it.
    bool round;
  } outlines[] = {
      {"circle", "circle.mnd", circle_mandrel(), 20, round_outline(30, 30, 36),
       round_outline(60, 60, 36), true},
      {"pair", "spar_pair.mnd",
       read_text(std::string(WYNDRA_TEST_DATA_DIR) + "/designs/spar/spar_pair.mnd"), 12,
       round_outline(60, 30, 16), round_outline(70, 40, 16), false},
      // The drawing's half circles are read as three chords each.
      {"slot", "slot.dxf",
       read_text(std::string(WYNDRA_TEST_DATA_DIR) + "/mandrel/dxf/sec_snv_r12_slot.dxf"), 12,
       slot_outline(3), Outline2{{80, 30}, {80, -30}, {-80, -30}, {-80, 30}}, false},
  };
  const double arc_step = 20;
  const double plane_1 = -10;
  const double plane_2 = 1010;
  const double dome_length = 40;
  ASSERT_EQ(read_config(testing::gcode_machine("$EXPAND-NC-LOOPS=1\n")), 0);
  connect_shaped_designers(session);
  for (const auto& outline : outlines) {
    for (const bool plus : {true, false}) {
      const std::string here = std::string(outline.name) + (plus ? "_plus" : "_minus");
      SCOPED_TRACE(here);
      // Each winding in a folder of its own holding only its outline.
      std::filesystem::create_directory(path(here));
      write(here + "/" + outline.file, outline.text);
      std::map<int, std::string> fields{
          {id::start_x, "0"},
          {id::finish_x, "1000"},
          {id::min_arc, "20"},
          {id::end_plane_1, "-10"},
          {id::end_plane_2, "1010"},
          {id::band_width, "25"},
          {id::wind_angle, format_real("(G0)", outline.wind_angle).value()},
          {id::dxf_name, outline.file},
          {id::dome_length, "40"},
          {id::dwell_hold_radius, "100"},
          {id::dome_sections, "3"},
          {id::shaft_radius, "10"},
          {id::shaft_length, "20"}};
      host.dialog_host.queue([](platform::Dialog& d) { d.user_click(id::low_angle_end_plate); });
      host.dialog_host.queue([&](platform::Dialog& d) {
        for (const auto& [box, text] : fields) d.user_set_text(box, text);
        d.user_check(id::rotation_plus, plus);
        host.files.queue(path(here + "/job.par"));
        d.user_click(id::calculate);
      });
      host.dialog_host.queue([](platform::Dialog& d) {
        d.user_select(kPatternList, 0);
        d.user_click(platform::id_ok);
      });
      host.dialog_host.queue([](platform::Dialog& d) { d.user_click(id::cancel); });
      std::string name;
      int name_length = 0;
      formwiz_dispatch(session, kSparDesign, name, name_length, 0, 30);
      ASSERT_TRUE(exists(here + "/job.PAY"));
      host.dialog_host.boxes.clear();

      const auto runs = turns_and_passes(lines_of(here + "/job.PAY"));
      ASSERT_GE(runs.size(), 8u);
      const double alpha = outline.wind_angle * pi / 180;
      const SparBody body{outline.section};
      const Outline2& section = outline.section;

      // The junctions at the end planes.
      std::vector<double> bounds;
      for (std::size_t i = 0; i + 1 < runs.size(); ++i) {
        SCOPED_TRACE("junction " + std::to_string(i));
        const auto& a = runs[i].fibre;
        const auto& b = runs[i + 1].fibre;
        ASSERT_GE(a.size(), 3u);
        ASSERT_GE(b.size(), 3u);
        const std::size_t n = a.size();
        const bool into_pass = i % 2 == 0;
        // The pass's point on the end plane, its first step away from it
        // and the dome's step beside it.
        const Point3 joint = into_pass ? b[0] : a[n - 1];
        const Point3 pass_step = into_pass ? b[1] - b[0] : a[n - 2] - a[n - 1];
        const Point3 dome_step = into_pass ? a[n - 2] - a[n - 1] : b[1] - b[0];
        // The pass's steps beside the plane, laid on the section: X moves
        // by the step's cos(alpha) share, the arc by its sin(alpha) share
        // the way the pass goes round the outline; a step is taken on
        // beyond the plane too, so that a corner of the outline on either
        // side counts.
        const OnOutline at = nearest_on(section, joint.y, joint.z);
        const auto& s0 = section[at.segment];
        const auto& s1 = section[(at.segment + 1) % section.size()];
        const double seg = std::hypot(s1[0] - s0[0], s1[1] - s0[1]);
        const double ty = (s1[0] - s0[0]) / seg;
        const double tz = (s1[1] - s0[1]) / seg;
        const double way = pass_step.y * ty + pass_step.z * tz > 0 ? 1 : -1;
        const double step = length(pass_step);
        const double x_way = pass_step.x > 0 ? 1 : -1;
        const auto on_pass = [&](int k) {
          const auto q = outline_at(section, at.arc + way * k * step * std::sin(alpha));
          return Point3{joint.x + x_way * k * step * std::cos(alpha), q[0], q[1]};
        };
        double pass_turn = 0;
        for (int k = -1; k <= 1; ++k)
          pass_turn =
              std::max(pass_turn, turned(on_pass(k) - on_pass(k - 1), on_pass(k + 1) - on_pass(k)));
        // The dome's first step: the fibre leaves the circle of radius R at
        // the wind angle, so it bends by the normal curvature of the
        // ellipse of revolution there, cos^2 of the wind angle of the
        // meridian's R / L^2 and sin^2 of the parallel's 1 / R, and more
        // up the dome as the angle grows by Clairaut (r sin a = R sin alpha).
        const double radius = std::hypot(joint.y, joint.z);
        const auto normal_curvature = [&](double phi) {
          const double r = radius * std::cos(phi);
          const double sa = std::min(1.0, std::sin(alpha) * radius / r);
          const double ca2 = 1 - sa * sa;
          const double rs = radius * std::sin(phi);
          const double lc = dome_length * std::cos(phi);
          const double meridian = dome_length * radius / std::pow(rs * rs + lc * lc, 1.5);
          const double parallel = lc / (r * std::hypot(rs, lc));
          return meridian * ca2 + parallel * sa * sa;
        };
        const double u1 = std::min(std::fabs(dome_step.x), dome_length);
        const double phi1 = std::asin(u1 / dome_length);
        const double dome_turn =
            std::max(normal_curvature(0), normal_curvature(phi1)) * length(dome_step) * 180 / pi;
        // The fold between the section's face and the dome's circle.
        const double ry = joint.y / radius;
        const double rz = joint.z / radius;
        double square = std::fabs(ty * rz - tz * ry);
        if (at.distance < 1e-3) {
          // On a corner of the outline the face beside it counts too.
          for (std::size_t c : {at.segment, (at.segment + section.size() - 1) % section.size()}) {
            const auto& c0 = section[c];
            const auto& c1 = section[(c + 1) % section.size()];
            if (std::hypot(joint.y - c0[0], joint.z - c0[1]) < 1e-2 ||
                std::hypot(joint.y - c1[0], joint.z - c1[1]) < 1e-2) {
              const double len = std::hypot(c1[0] - c0[0], c1[1] - c0[1]);
              square = std::min(square,
                                std::fabs((c1[0] - c0[0]) / len * rz - (c1[1] - c0[1]) / len * ry));
            }
          }
        }
        const double fold = std::acos(std::clamp(std::cos(alpha) * std::cos(alpha) +
                                                     std::sin(alpha) * std::sin(alpha) * square,
                                                 -1.0, 1.0)) *
                            180 / pi;
        const Point3 before = a[n - 1] - a[n - 2];
        const Point3 across = b[0] - a[n - 1];
        const Point3 after = b[1] - b[0];
        // Five figures: a point at X near 1000 is written to a hundredth,
        // which turns a step of length l by up to 0.01 / l.
        double shortest = std::min(length(before), length(after));
        if (length(across) >= 1e-3) shortest = std::min(shortest, length(across));
        const double digits = 0.01 / shortest * 180 / pi;
        // The turning of a step on each side, and the fold.
        const double bound = pass_turn + dome_turn + fold + digits;
        bounds.push_back(bound);
        if (length(across) < 1e-3) {
          EXPECT_LE(turned(before, after), bound);
        } else {
          EXPECT_LE(turned(before, across), bound);
          EXPECT_LE(turned(across, after), bound);
        }
        if (into_pass) EXPECT_LE(length(across), arc_step);
      }

      // At most junctions the bound stays well below the kink of a dome
      // laid the wrong way round, which turns the fibre by twice the wind
      // angle; at the slot's corners the fold alone comes near it.
      std::nth_element(bounds.begin(), bounds.begin() + bounds.size() / 2, bounds.end());
      EXPECT_LT(bounds[bounds.size() / 2], 2 * outline.wind_angle * 0.8);

      // The eyes, record by record through the winding, and their steps
      // round the axis beside the fibre's.
      std::vector<std::array<double, 2>> steps_round;
      const Point3* last = nullptr;
      const Point3* last_fibre = nullptr;
      const Point3* last_direction = nullptr;
      double last_length = 0;
      int shown = 0;
      const auto fault = [&](const std::string& what, const Point3& p, const Point3& d,
                             const Point3& e) {
        if (shown++ < 8)
          ADD_FAILURE() << what << ": eye " << e.x << " " << e.y << " " << e.z << " (radius "
                        << std::hypot(e.y, e.z) << ") of the fibre point " << p.x << " " << p.y
                        << " " << p.z << " going " << d.x << " " << d.y << " " << d.z;
      };
      for (std::size_t k = 0; k < runs.size(); ++k) {
        const auto& run = runs[k];
        const bool pass = k % 2 == 1;
        // The circles of the domes of a turn: that of the pass before it
        // and that of the pass after it.
        // The first turn lays its dome where the section crosses +z.
        const double r_before =
            k > 0 ? std::hypot(runs[k - 1].fibre.back().y, runs[k - 1].fibre.back().z)
                  : up_radius(section);
        const double r_after = k == 0                ? r_before
                               : k + 1 < runs.size() ? std::hypot(runs[k + 1].fibre.front().y,
                                                                  runs[k + 1].fibre.front().z)
                                                     : r_before;
        for (std::size_t j = 0; j < run.eye.size(); ++j) {
          const Point3& p = run.fibre[j];
          const Point3& d = run.direction[j];
          const Point3& e = run.eye[j];
          const Point3 span = e - p;
          // Five figures in the file: a twentieth either way at X above 1000.
          const double along = dot(span, d);
          if (along < -0.1 || length(span - along * d) > 0.1)
            fault("not on the fibre's line ahead", p, d, e);
          if (!inside(outline.envelope, e.y, e.z) &&
              nearest_on(outline.envelope, e.y, e.z).distance > 2e-3)
            fault("beyond the envelope", p, d, e);
          if (pass && (e.x < plane_1 - 1e-3 || e.x > plane_2 + 1e-3))
            fault("beyond an end plane", p, d, e);
          const double dome_r = pass ? 0 : body.dome_under(p, r_before, r_after);
          double worst = 1e300;
          Point3 deepest{};
          for (int m = 1; m <= 40; ++m) {
            const Point3 q = p + (m / 40.0) * span;
            // The round dome laid over the slot's flat faces meets them at
            // a fold, so the fibre's own line from the dome runs back into
            // the face whatever eye it ends at: that span is the path's.
            if (!pass && !outline.round && q.x >= body.x0 && q.x <= body.x1) continue;
            const double c = body.clearance(q, dome_r);
            if (c < worst) worst = c, deepest = q;
          }
          if (worst < -0.05)
            fault("span " + std::to_string(worst) + " into the spar at " +
                      std::to_string(deepest.x) + " " + std::to_string(deepest.y) + " " +
                      std::to_string(deepest.z) + " over " + std::to_string(dome_r),
                  p, d, e);
          if (last) {
            // From the record before, through the turns and passes alike.
            const double moved = length(e - *last);
            const double geometric =
                length(p - *last_fibre) + std::fabs(run.free_length[j] - last_length) +
                std::min(last_length, run.free_length[j]) * length(d - *last_direction);
            if (moved > geometric + 0.05) fault("jumps " + std::to_string(moved), p, d, e);
            steps_round.push_back({around(*last, e), around(*last_fibre, p)});
          }
          last_fibre = &p;
          last_direction = &d;
          last_length = run.free_length[j];
          last = &e;
        }
      }
      double eye_turned = 0;
      for (const auto& step : steps_round) eye_turned += step[0];
      // The eye goes round one way, as far as the fibre does: where the
      // fibre steps back (from the climb's end to the descent's start over
      // the polar opening) the eye, on its line, steps back with it, and
      // nowhere else. At the pole the two lines pass the axis a written
      // digit nearer or farther, which moves the eye at the envelope by up
      // to a fiftieth of a degree more.
      double worst_back = 0;
      for (const auto& [eye, fibre] : steps_round) {
        const double eye_back = eye_turned > 0 ? -eye : eye;
        const double fibre_back = eye_turned > 0 ? -fibre : fibre;
        worst_back = std::max(worst_back, eye_back - std::max(fibre_back, 0.0));
      }
      if (outline.round) EXPECT_LE(worst_back, 0.05) << "of " << eye_turned;

      answer_run(here + "/job.PAY", here + "/JOB.PRG", 3.0);
      run(kMachineType);
      EXPECT_TRUE(host.dialog_host.faults.empty());
      const AxisRun axis = replay_a_axis(lines_of(here + "/JOB.PRG"));
      ASSERT_TRUE(axis.ok);
      ASSERT_GT(axis.steps.size(), 100u);
      double a_forward = 0;
      double a_back = 0;
      for (double step : axis.steps) (step > 0 ? a_forward : a_back) += std::fabs(step);
      EXPECT_GT(std::max(a_forward, a_back), 360 * kRotationGearing);
      // One way only, but for a step of the last written digit.
      EXPECT_LE(std::min(a_forward, a_back), 0.0011 * static_cast<double>(axis.steps.size()))
          << a_forward << " " << a_back;
      EXPECT_NEAR((a_forward - a_back) / kRotationGearing, eye_turned, 0.5);
      host.dialog_host.boxes.clear();
    }
  }
}

}  // namespace
}  // namespace wyndra
