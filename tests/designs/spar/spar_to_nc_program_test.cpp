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
#include "written_spar.h"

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
  domes[id::wind_angle] = "65";  // the pair's end domes turn a fibre from 53.4 on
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
  std::vector<double> moves;  // A's step at every incremental move, 0 where A stands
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
      bool moves = false;
      double moved = 0;
      for (const auto& w : *words) {
        moves = moves || std::string_view("ABCXYZ").find(w.letter) != std::string_view::npos;
        if (w.letter != 'A') continue;
        const double step = incremental ? w.value : w.value - a;
        a += step;
        moved = step;
        if (incremental) run.steps.push_back(step);
      }
      if (moves && incremental) run.moves.push_back(moved);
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
  // On the round section, move by move the A axis stands where the payout
  // eye's angle puts it, within half a step of its written digits at
  // either end: the mandrel is never held while the eye goes on. (An eye
  // that stands still makes no move. On the other sections the eye can
  // stand still, or all but still, while the roll moves on, so moves and
  // eyes do not pair one to one: the chain test holds them move by move to
  // the payout.)
  if (std::string_view(outline.name) != "circle") return;
  const testing::PayoutFile pay = testing::PayoutFile::read(path("job.PAY"));
  std::size_t move = 0;
  double a = 0;
  double eye = 0;
  double worst = 0;
  for (std::size_t i = 1; i < pay.eye.size(); ++i) {
    const auto& e = pay.eye[i];
    const auto& before = pay.eye[i - 1];
    if (e.x == before.x && e.y == before.y && e.z == before.z) continue;
    ASSERT_LT(move, axis.moves.size());
    a += axis.moves[move++];
    eye += std::remainder(std::atan2(e.y, e.z) - std::atan2(before.y, before.z), 2 * M_PI) * 180 /
           M_PI;
    worst = std::max(worst, std::fabs(a - kRotationGearing * eye));
  }
  EXPECT_EQ(move, axis.moves.size());
  EXPECT_LE(worst, 0.001 + 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Outlines, SparNcAxis,
                         ::testing::Combine(::testing::Values(Outline{"circle", "circle.mnd", "20"},
                                                              Outline{"pair", "spar_pair.mnd",
                                                                      "65"},
                                                              Outline{"slot", "slot.dxf", "75"}),
                                            ::testing::Bool()),
                         [](const auto& instance) {
                           return std::string(std::get<0>(instance.param).name) +
                                  (std::get<1>(instance.param) ? "_plus" : "_minus");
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

// The low-angle end-dome winding on each outline (each at a wind angle its
// end domes turn the fibre at), with the rotation box ticked and not,
// measured as written and as the machine runs it:
// - every eye ends its fibre's free span: on the fibre's line ahead of the
//   point, within the envelope (or beyond it where it holds the angle round
//   the axis of the eye before, as the fibre's line swings back over a
//   dome's crown), the span clear of the mandrel the run wrote (its domes
//   and shaft included), never beyond an end plane from a pass, and from
//   one record to the next it moves no more than the fibre point, the
//   fibre's turn over the free length and the change of free length move
//   it; it goes round the axis one way only, but for its written digits;
// - post-processed, the A axis turns one way only, as far as the eye goes.
TEST_F(SparToNcProgram, EndDomeWindingRunsOnSmoothlyWithTheEyeOnTheFreeSpan) {
  const struct {
    const char* name;
    const char* file;
    std::string text;
    const char* wind_angle;
    const char* shaft_radius;
    Outline2 envelope;
  } outlines[] = {
      {"circle", "circle.mnd", circle_mandrel(), "20", "5", round_outline(60, 60, 36)},
      {"pair", "spar_pair.mnd",
       read_text(std::string(WYNDRA_TEST_DATA_DIR) + "/designs/spar/spar_pair.mnd"), "65", "10",
       round_outline(70, 40, 16)},
      {"slot", "slot.dxf",
       read_text(std::string(WYNDRA_TEST_DATA_DIR) + "/mandrel/dxf/sec_snv_r12_slot.dxf"), "75",
       "10", Outline2{{80, 30}, {80, -30}, {-80, -30}, {-80, 30}}},
  };
  constexpr double kEyeBack = 1e-3;  // degrees: the eye's written digits at its radius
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
                                        {id::shaft_radius, outline.shaft_radius},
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
      const testing::WrittenMandrel mandrel =
          testing::WrittenMandrel::read(read_text(path(here + "/job.MND")));
      ASSERT_GE(mandrel.sections.size(), 2u * 3 + 4);

      // The eyes, record by record through the winding, and their steps
      // round the axis.
      std::vector<double> steps_round;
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
              nearest_on(outline.envelope, e.y, e.z).distance > 2e-3 &&
              !(last && testing::holds_angle_of(last->y, last->z, e.y, e.z)))
            fault("beyond the envelope", p, d, e);
          if (pass && (e.x < plane_1 - 1e-3 || e.x > plane_2 + 1e-3))
            fault("beyond an end plane", p, d, e);
          for (int m = 1; m <= 40; ++m) {
            const Point3 q = p + (m / 40.0) * span;
            const double depth = mandrel.depth(q.x, q.y, q.z);
            if (depth > 0.05) {
              fault("span " + std::to_string(depth) + " into the mandrel at " +
                        std::to_string(q.x) + " " + std::to_string(q.y) + " " + std::to_string(q.z),
                    p, d, e);
              break;
            }
          }
          if (last) {
            // From the record before, through the turns and passes alike.
            const double moved = length(e - *last);
            const double geometric =
                length(p - *last_fibre) + std::fabs(run.free_length[j] - last_length) +
                std::min(last_length, run.free_length[j]) * length(d - *last_direction);
            if (moved > geometric + 0.05) fault("jumps " + std::to_string(moved), p, d, e);
            steps_round.push_back(around(*last, e));
          }
          last_fibre = &p;
          last_direction = &d;
          last_length = run.free_length[j];
          last = &e;
        }
      }
      double eye_turned = 0;
      for (const double step : steps_round) eye_turned += step;
      double worst_back = 0;
      for (const double step : steps_round)
        worst_back = std::max(worst_back, eye_turned > 0 ? -step : step);
      EXPECT_LE(worst_back, kEyeBack) << "of " << eye_turned;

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
