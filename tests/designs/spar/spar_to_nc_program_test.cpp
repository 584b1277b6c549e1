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
      std::snprintf(line, sizeof line, "%6d  0.0  %.9f  %.9f\n", i + 1, r * std::sin(t),
                    r * std::cos(t));
      text += line;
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
// by half circles of radius 20 about (+-50, 0), finely cut.
Outline2 slot_outline() {
  Outline2 o;
  for (int i = 0; i <= 180; ++i) {
    const double t = M_PI * i / 180;
    o.push_back({50 + 20 * std::sin(t), 20 * std::cos(t)});
  }
  for (int i = 0; i <= 180; ++i) {
    const double t = M_PI * i / 180;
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

double off_outline(const Outline2& o, double y, double z) {
  double best = 1e300;
  for (std::size_t i = 0; i < o.size(); ++i) {
    const auto& a = o[i];
    const auto& b = o[(i + 1) % o.size()];
    const double dy = b[0] - a[0];
    const double dz = b[1] - a[1];
    const double t =
        std::clamp(((y - a[0]) * dy + (z - a[1]) * dz) / (dy * dy + dz * dz), 0.0, 1.0);
    best = std::min(best, std::hypot(y - a[0] - t * dy, z - a[1] - t * dz));
  }
  return best;
}

struct Point3 {
  double x, y, z;
};
Point3 operator-(const Point3& a, const Point3& b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
double length(const Point3& v) {
  return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}
// The angle between two directions, degrees.
double turned(const Point3& u, const Point3& v) {
  const double c = (u.x * v.x + u.y * v.y + u.z * v.z) / (length(u) * length(v));
  return std::acos(std::clamp(c, -1.0, 1.0)) * 180 / M_PI;
}
// How far a step turns round the spar axis, degrees.
double around(const Point3& from, const Point3& to) {
  return std::remainder(std::atan2(to.y, to.z) - std::atan2(from.y, from.z), 2 * M_PI) * 180 / M_PI;
}

// The records of a payout from its first feed record on, cut there into
// the end turns and the passes, which alternate from a turn on: for each
// record its fibre point and its eye.
struct Stretch {
  std::vector<Point3> fibre;
  std::vector<Point3> eye;
};
std::vector<Stretch> turns_and_passes(const std::vector<std::string>& lines) {
  std::vector<Stretch> runs;
  const auto three = [](const std::string& line) {
    std::istringstream values(line);
    Point3 p{};
    values >> p.x >> p.y >> p.z;
    return p;
  };
  std::size_t i = 0;
  while (i < lines.size() && !lines[i].starts_with("ANR121") && !lines[i].starts_with("ANR131"))
    ++i;
  for (++i; i < lines.size(); ++i) {
    if (lines[i].starts_with("ANR04")) {
      runs.emplace_back();
    } else if (!lines[i].starts_with("ANR") && !runs.empty() && i + 1 < lines.size()) {
      runs.back().fibre.push_back(three(lines[i]));
      runs.back().eye.push_back(three(lines[++i]));
    }
  }
  return runs;
}

// The low-angle end-dome winding on each outline, with the rotation box
// ticked and not, measured as written and as the machine runs it:
// - at each end plane the fibre runs on from the pass over the dome and
//   from the dome into the next pass, turning no more than it turns from
//   one written step to the next beside the plane, and than the section
//   itself makes it: the dome is round, so where the outline is not square
//   to the radius (the flat faces of the slot) the surface folds along the
//   end plane by the angle between the outline and the circle there;
// - each pass starts within one arc step of where the turn came down;
// - every payout eye lies outside the section and within its envelope and
//   never beyond an end plane; on the round section it goes round the axis
//   one way only, across the polar openings too;
// - post-processed, the A axis turns one way only, as far as the eye goes.
TEST_F(SparToNcProgram, EndDomeWindingRunsOnSmoothlyWithTheEyeOutsideAndTheMandrelOneWay) {
  const double pi = M_PI;
  const struct {
    const char* name;
    const char* file;
    std::string text;
    double wind_angle;
    Outline2 section;
    double section_slack;  // how far the read outline may lie inside the true one
    Outline2 envelope;
    // Round, the eye goes round one way. On the coarse polygon and on the
    // slot's flat faces the fibre kinks where the outline or the dome's
    // circle meets the next face, and its line, which holds the eye, with it.
    bool eye_one_way;
  } outlines[] = {
      {"circle", "circle.mnd", circle_mandrel(), 20, round_outline(30, 30, 36), 2e-3,
       round_outline(60, 60, 36), true},
      {"pair", "spar_pair.mnd",
       read_text(std::string(WYNDRA_TEST_DATA_DIR) + "/designs/spar/spar_pair.mnd"), 12,
       round_outline(60, 30, 16), 2e-3, round_outline(70, 40, 16), false},
      // The drawing's half circles are read as three chords each, which
      // lie inside them by up to 20 (1 - cos 30 degrees).
      {"slot", "slot.dxf",
       read_text(std::string(WYNDRA_TEST_DATA_DIR) + "/mandrel/dxf/sec_snv_r12_slot.dxf"), 12,
       slot_outline(), 20 * (1 - std::cos(pi / 6)) + 2e-3,
       Outline2{{80, 30}, {80, -30}, {-80, -30}, {-80, 30}}, false},
  };
  const double arc_step = 20;
  const double plane_1 = -10;
  const double plane_2 = 1010;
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

      // The junctions at the end planes.
      for (std::size_t i = 0; i + 1 < runs.size(); ++i) {
        SCOPED_TRACE("junction " + std::to_string(i));
        const auto& a = runs[i].fibre;
        const auto& b = runs[i + 1].fibre;
        ASSERT_GE(a.size(), 3u);
        ASSERT_GE(b.size(), 3u);
        const std::size_t n = a.size();
        const bool into_pass = i % 2 == 0;
        const auto& pass = into_pass ? b : a;
        double step_turn = 0;
        for (std::size_t j = 2; j < pass.size(); ++j)
          step_turn = std::max(step_turn, turned(pass[j - 1] - pass[j - 2], pass[j] - pass[j - 1]));
        // On the dome the steps turn more the nearer they come to the
        // plane: its turning there is taken on from the two steps beside it.
        ASSERT_GE((into_pass ? a : b).size(), 4u);
        const double near_plane = into_pass ? turned(a[n - 2] - a[n - 3], a[n - 1] - a[n - 2])
                                            : turned(b[1] - b[0], b[2] - b[1]);
        const double farther = into_pass ? turned(a[n - 3] - a[n - 4], a[n - 2] - a[n - 3])
                                         : turned(b[2] - b[1], b[3] - b[2]);
        step_turn = std::max({step_turn, near_plane, 2 * near_plane - farther});
        // The fold: the pass's point on the end plane, the outline's
        // direction there (the pass's step seen along the axis) and the
        // circle's (square to the radius).
        const Point3 joint = into_pass ? b[0] : a[n - 1];
        const Point3 pass_step = into_pass ? b[1] - b[0] : a[n - 1] - a[n - 2];
        const double ry = joint.y / std::hypot(joint.y, joint.z);
        const double rz = joint.z / std::hypot(joint.y, joint.z);
        const double along = std::hypot(pass_step.y, pass_step.z);
        const double square = std::fabs(pass_step.y * rz - pass_step.z * ry) / along;
        const double fold_cos = std::clamp(square, -1.0, 1.0);
        const double fold = std::acos(std::cos(alpha) * std::cos(alpha) +
                                      std::sin(alpha) * std::sin(alpha) * fold_cos) *
                            180 / pi;
        const double bound = step_turn + fold + 0.05;
        const Point3 before = a[n - 1] - a[n - 2];
        const Point3 across = b[0] - a[n - 1];
        const Point3 after = b[1] - b[0];
        if (length(across) < 1e-3) {
          EXPECT_LE(turned(before, after), bound);
        } else {
          EXPECT_LE(turned(before, across), bound);
          EXPECT_LE(turned(across, after), bound);
        }
        if (into_pass) EXPECT_LE(length(across), arc_step);
      }

      // The eyes, record by record through the winding.
      std::vector<double> eye_steps;
      const Point3* last = nullptr;
      int shown = 0;
      for (const auto& run : runs) {
        for (std::size_t j = 0; j < run.eye.size(); ++j) {
          const Point3& e = run.eye[j];
          const bool in_section = inside(outline.section, e.y, e.z) &&
                                  off_outline(outline.section, e.y, e.z) > outline.section_slack;
          const bool out_of_envelope =
              !inside(outline.envelope, e.y, e.z) && off_outline(outline.envelope, e.y, e.z) > 2e-3;
          const bool off_planes = e.x < plane_1 - 1e-3 || e.x > plane_2 + 1e-3;
          if ((in_section || out_of_envelope || off_planes) && shown++ < 5)
            ADD_FAILURE() << "eye " << e.x << " " << e.y << " " << e.z << " (radius "
                          << std::hypot(e.y, e.z) << ") of the fibre point " << run.fibre[j].x
                          << " " << run.fibre[j].y << " " << run.fibre[j].z;
          if (last) eye_steps.push_back(around(*last, e));
          last = &e;
        }
      }
      double eye_turned = 0;
      for (double step : eye_steps) eye_turned += step;
      // The eye goes round one way: no step back beyond the written digits
      // (five figures: a thousandth of a degree at these radii).
      double worst_back = 0;
      for (double step : eye_steps)
        worst_back = std::max(worst_back, eye_turned > 0 ? -step : step);
      if (outline.eye_one_way) EXPECT_LE(worst_back, 0.002) << "of " << eye_turned;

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
