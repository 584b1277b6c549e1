// The low-angle spar windings carried down the whole chain: the options
// dialog and the sheet of design type 16, the payout file they leave read
// back by the post-processor and turned into the NC program of a machine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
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

}  // namespace
}  // namespace wyndra
