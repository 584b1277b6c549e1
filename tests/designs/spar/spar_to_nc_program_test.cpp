// The low-angle spar windings carried down the whole chain: the options
// dialog and the sheet of design type 16, the payout file they leave read
// back by the post-processor and turned into the NC program of a machine.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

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
  // One winding typed into the sheet and calculated as job.par, the first
  // band pattern taken, then the options dialog closed.
  void wind(int button, const std::map<int, std::string>& fields) {
    host.dialog_host.queue([button](platform::Dialog& d) { d.user_click(button); });
    host.dialog_host.queue([this, fields](platform::Dialog& d) {
      for (const auto& [box, text] : fields) d.user_set_text(box, text);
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

}  // namespace
}  // namespace wyndra
