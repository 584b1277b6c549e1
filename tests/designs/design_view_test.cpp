#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "../support/started_program.h"
#include "design_bench.h"
#include "designs/axisymmetric/designer_state.h"
#include "designs/axisymmetric/endcap/vessel_endcap_dialog.h"
#include "designs/axisymmetric/framework/formwiz_sheet.h"
#include "designs/axisymmetric/framework/written_payout.h"
#include "designs/axisymmetric/multihoop_design.h"
#include "designs/axisymmetric/reducer/reducer.h"
#include "designs/shaped/duct/mbd_parameters.h"
#include "designs/shaped/tee/t_winding_dialog.h"
#include "graphics/graphics_commands.h"
#include "shown_view.h"

namespace wyndra {
namespace {

using testing::ScratchFolder;
using testing::ShownView;
using testing::StartedProgram;

constexpr int kYes = 3;  // the question's buttons
constexpr int kNo = 2;

void sheet(StartedProgram& program, const std::map<int, std::string>& rows, int button) {
  program.host.dialog_host.queue([rows, button](platform::Dialog& d) {
    for (const auto& [row, text] : rows) d.user_set_text(formwiz_row_edit(row), text);
    d.user_click(button);
  });
}
void answer(StartedProgram& program, int button) {
  program.host.dialog_host.queue([button](platform::Dialog& d) { d.user_click(button); });
}
void choose(StartedProgram& program, const std::string& name) {
  program.host.files.queue((program.folder / name).string());
}
void first_pattern(StartedProgram& program) {
  program.host.dialog_host.queue([](platform::Dialog& d) {
    d.user_select(1046, 0);
    d.user_click(platform::id_ok);
  });
}
void data_file(StartedProgram& program, const std::string& from, const std::string& name) {
  ScratchFolder::write(program.folder / name,
                       ScratchFolder::read(std::string(WYNDRA_TEST_DATA_DIR) + "/" + from));
}

// A vessel of radius 100 with a cylinder 300 long and shafts of radius 20,
// wound at 30 degrees with a 10 wide band; rows as the dome vessel sheet
// numbers them.
std::map<int, std::string> dome_vessel() {
  return {{1, "200"}, {2, "300"},  {3, "40"}, {4, "30"},   {5, "10"},
          {6, "50"},  {7, "20"},   {8, "10"}, {9, "30"},   {10, "40"},
          {11, "0"},  {12, "200"}, {13, "8"}, {14, "0.2"}, {15, "1"}};
}
void dome(StartedProgram& p, const std::map<int, std::string>& rows, bool joining = false) {
  p.host.dialog_host.queue([rows, joining](platform::Dialog& d) {
    if (joining) d.user_check(kSheetJoiningPath, true);
    for (const auto& [row, text] : rows) d.user_set_text(formwiz_row_edit(row), text);
    d.user_click(kSheetCalculate);
  });
  choose(p, "vessel.par");
  if (!joining) first_pattern(p);
  p.procedure.on_command(302);
}

// The automated design from its menu, on a cylinder of the test data.
void automated(StartedProgram& p) {
  data_file(p, "designs/autofib/cyl.mnd", "cyl.mnd");
  data_file(p, "designs/autofib/auto.par", "auto.par");
  choose(p, "auto.par");
  first_pattern(p);
  p.procedure.on_command(321);
}

// The vessel with end caps of the test data (a spherical left cap, an open
// right end), opened in its dialog; closed gives it a spherical right cap.
void end_caps(StartedProgram& p, bool closed) {
  data_file(p, "designs/endcap/open_right_end.par", "tank.par");
  p.host.dialog_host.queue([closed](platform::Dialog& d) {
    d.user_click(vessel_id::open);
    if (closed) d.user_select(vessel_id::right_cap, 0);
    d.user_click(vessel_id::calculate);
  });
  choose(p, "tank.par");
  first_pattern(p);
  p.procedure.on_command(301);
}

// A design run from its menu with the answers it asks for, and the payout
// file it shows afterwards.
struct DesignRun {
  const char* design;
  std::function<void(StartedProgram&)> run;
  std::string payout;
};

void pipe(StartedProgram& p) {
  sheet(p, {{1, "50"}, {2, "100"}, {3, "0"}, {4, "1000"}, {5, "45"}, {6, "0.2"}, {7, "10"}},
        kSheetCalculate);
  choose(p, "pipe.par");
  first_pattern(p);
  p.procedure.on_command(304);
}

const DesignRun kDesigns[] = {
    {"pipe", pipe, "pipe.PAY"},
    {"pipe converted to a tee",
     [](StartedProgram& p) {
       pipe(p);
       data_file(p, "mandrel/mesh_fetxt.mnd", "tee.mnd");
       answer(p, t_winding_id::convert);
       choose(p, "pipe.PAY");
       p.host.dialog_host.queue([](platform::Dialog& d) {  // circuits
         d.user_set_text(1036, "2");
         d.user_click(platform::id_ok);
       });
       choose(p, "tee.mnd");
       answer(p, kNo);                  // no sphere
       answer(p, platform::id_cancel);  // offset 0
       answer(p, platform::id_cancel);  // the T winding dialog closed
       p.procedure.on_command(323);
     },
     "pipe.PAY"},
    {"hoop",
     [](StartedProgram& p) {
       sheet(p, {{1, "50"}, {2, "80"}, {3, "0"}, {4, "100"}, {5, "10"}}, kSheetCalculate);
       choose(p, "hoop.par");
       p.procedure.on_command(305);
     },
     "hoop.PAY"},
    {"javelin",
     [](StartedProgram& p) {
       data_file(p, "designs/javelin.par", "javelin.par");
       answer(p, kSheetReadParams);
       answer(p, kYes);  // "Load Existing parameter Data?"
       choose(p, "javelin.par");
       answer(p, kSheetCalculate);
       answer(p, kNo);  // not saved again
       first_pattern(p);
       p.procedure.on_command(318);
     },
     "javelin.PAY"},
    {"reducer",
     [](StartedProgram& p) {
       const char* texts[] = {"40", "50",  "100", "150", "300", "20", "10", "10",
                              "1",  "250", "30",  "40",  "0.3", "60", "5"};
       std::map<int, std::string> fields;
       for (std::size_t i = 0; i < kReducerFieldIds.size(); ++i)
         fields[kReducerFieldIds[i]] = texts[i];
       p.host.dialog_host.queue([fields](platform::Dialog& d) {
         for (const auto& [box, text] : fields) d.user_set_text(box, text);
         d.user_click(reducer_id::calculate);
       });
       choose(p, "red.par");
       p.procedure.on_command(315);
     },
     "red.pay"},
    {"elbow",
     [](StartedProgram& p) {
       sheet(p,
             {{1, "50"},
              {2, "200"},
              {3, "90"},
              {4, "300"},
              {5, "-100"},
              {6, "24"},
              {7, "20"},
              {8, "1"},
              {9, "100"},
              {10, "0.2"},
              {11, "60"},
              {12, "1"},
              {13, "0"},
              {14, "30"}},
             kSheetCalculate);
       choose(p, "bend.par");
       p.procedure.on_command(310);
     },
     "bend.PAY"},
    {"plate",
     [](StartedProgram& p) {
       sheet(p,
             {{1, "7"},
              {2, "2"},
              {3, "80"},
              {4, "100"},
              {5, "10"},
              {6, "100"},
              {7, "300"},
              {8, "10"},
              {9, "20"},
              {10, "15"},
              {11, "10"},
              {12, "0"}},
             kSheetCalculate);
       answer(p, kYes);  // "Save Plate Data?"
       choose(p, "job.par");
       p.procedure.on_command(309);
     },
     "JOB.PAY"},
    {"duct",
     [](StartedProgram& p) {
       data_file(p, "mandrel/spine_mnd.mnd", "spine.mnd");
       const std::map<std::string, std::string> values{
           {"$MBD_GMAN", "spine.mnd"},  {"$MBD_WIND_ANG", "45"},    {"$MBD_FRIC_COEF", "0.2"},
           {"$MBD_BANDWIDTH", "10"},    {"$MBD_ANGLE_STEP", "10"},  {"$MBD_START_ORIEN", "0"},
           {"$MBD_POS_START", "20"},    {"$MBD_POS_END", "180"},    {"$MBD_END1_DWELL", "30"},
           {"$MBD_END2_DWELL", "40"},   {"$MBD_BPAT_CALC", "0"},    {"$MBD_MANDREL_DIR", "1"},
           {"$MBD_CLEARANCE_TYP", "0"}, {"$MBD_YAW_RADIUS", "300"}, {"$MBD_YAW_CROSS_OFST", ""},
           {"$MBD_FIBRE_LENGTH", "50"}, {"$MBD_RETURN_PATH", "1"},
       };
       p.host.dialog_host.queue([values](platform::Dialog& d) {
         for (int row = 1; row <= kMbdRows; ++row) {
           const auto it = values.find(std::string(kMbdParameters[row - 1].key));
           if (it != values.end()) d.user_set_text(mbd_value_edit(row), it->second);
         }
         d.user_click(mbd_id::calculate);
       });
       choose(p, "duct.par");
       p.procedure.on_command(325);
     },
     "duct.pay"},
    {"dome vessel", [](StartedProgram& p) { dome(p, dome_vessel()); }, "vessel.PAY"},
    {"dome vessel joining path", [](StartedProgram& p) { dome(p, dome_vessel(), true); },
     "vessel.PAY"},
    {"automated", automated, "auto.PAY"},
    {"vessel with an open end", [](StartedProgram& p) { end_caps(p, false); }, "tank.pay"},
    {"vessel with two caps", [](StartedProgram& p) { end_caps(p, true); }, "tank.PAY"},
    {"hoops on the vessel's cylinder",
     [](StartedProgram& p) {
       end_caps(p, false);  // the vessel's mandrel, which the hoops are wound on
       p.host.dialog_host.queue([](platform::Dialog& d) {
         d.user_click(vessel_id::open);
         d.user_click(vessel_id::create_multihoop);
       });
       choose(p, "tank.par");
       for (int i = 0; i < 3; ++i) answer(p, platform::id_ok);  // layers and step-ins preset
       answer(p, kNo);                                          // from the right
       answer(p, multihoop_id::calculate);
       answer(p, kYes);  // its data saved
       choose(p, "hoops.par");
       p.procedure.on_command(301);
     },
     "hoops.PAY"},
};

// The view after a design takes the points it has just written from memory:
// the store it leaves and the frame it paints are those of viewing the file
// it wrote, to the last bit (the values rounded as the file holds them).
TEST(DesignView, TheViewAfterEachDesignShowsWhatItsFileHolds) {
  for (const DesignRun& d : kDesigns) {
    SCOPED_TRACE(d.design);
    // Each in a folder of its own: no earlier output to show.
    StartedProgram program;
    std::filesystem::current_path(program.folder.path());
    program.clear_output();
    d.run(program);
    EXPECT_TRUE(program.host.dialog_host.faults.empty());
    EXPECT_EQ(program.host.dialog_host.pending(), 0u);
    ASSERT_TRUE(std::filesystem::exists(program.folder / d.payout));
    ASSERT_EQ(program.session.program.payout_file_name, d.payout);
    EXPECT_EQ(program.session.program.display_mode, 4);
    // What was kept for the view goes with it.
    const WrittenPayout& kept = designer_state(program.session).written_payout;
    EXPECT_FALSE(kept.expected);
    EXPECT_TRUE(kept.records.records.empty());
    // The view took the points from memory; viewing the file reads them.
    EXPECT_EQ(program.session.payout.file.points_from_memory, 1);
    const ShownView after_design = testing::shown_view(program.session, program.host);
    ASSERT_GT(after_design.count, 2);
    ASSERT_FALSE(after_design.frame.empty());

    view_pay_file(program.session, 1);
    EXPECT_EQ(program.session.payout.file.points_from_memory, 0);
    const ShownView from_file = testing::shown_view(program.session, program.host);
    EXPECT_EQ(after_design.path_count, from_file.path_count);
    EXPECT_EQ(after_design.count, from_file.count);
    EXPECT_EQ(after_design.start_dir, from_file.start_dir);
    EXPECT_TRUE(after_design.slots == from_file.slots);
    EXPECT_EQ(after_design.frame, from_file.frame);
  }
}

// A design refused or cancelled after it began keeping the records it
// writes keeps none: the earlier payout of its name stays, and the next view
// of it reads the file.
TEST(DesignView, ARefusedOrCancelledDesignLeavesNothingKept) {
  struct Case {
    const char* design;
    DesignRun first;
    std::function<void(StartedProgram&)> refused;
  };
  const Case cases[] = {
      {"dome vessel over the payout limit",
       {"", [](StartedProgram& p) { dome(p, dome_vessel()); }, "vessel.PAY"},
       [](StartedProgram& p) {
         // Dwells at the poles take a circuit of 99,999 points beyond the
         // limit, once the circuit is laid.
         auto rows = dome_vessel();
         rows[1] = "20";
         rows[2] = "138434";
         rows[3] = "4";
         rows[4] = "80";
         rows[5] = "1";
         sheet(p, rows, kSheetCalculate);
         choose(p, "vessel.par");
         p.host.dialog_host.queue([](platform::Dialog& d) {
           d.user_click(1085);  // dwells
           d.user_select(1046, 0);
           d.user_click(platform::id_ok);
         });
         answer(p, kNo);
         p.procedure.on_command(302);
       }},
      {"vessel with an open end, its pattern cancelled",
       {"", [](StartedProgram& p) { end_caps(p, false); }, "tank.pay"},
       [](StartedProgram& p) {
         p.host.dialog_host.queue([](platform::Dialog& d) {
           d.user_click(vessel_id::open);
           d.user_click(vessel_id::calculate);
         });
         choose(p, "tank.par");
         answer(p, platform::id_cancel);  // the band pattern
         p.procedure.on_command(301);
       }},
      {"automated, its pattern cancelled",
       {"", automated, "auto.PAY"},
       [](StartedProgram& p) {
         choose(p, "auto.par");
         answer(p, platform::id_cancel);  // the band pattern
         p.procedure.on_command(321);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.design);
    StartedProgram program;
    std::filesystem::current_path(program.folder.path());
    program.clear_output();
    c.first.run(program);
    ASSERT_TRUE(std::filesystem::exists(program.folder / c.first.payout));
    const std::string earlier = ScratchFolder::read(program.folder / c.first.payout);

    c.refused(program);
    // Every answer was taken: the design got as far as asking them all.
    EXPECT_TRUE(program.host.dialog_host.faults.empty());
    EXPECT_EQ(program.host.dialog_host.pending(), 0u);
    EXPECT_EQ(ScratchFolder::read(program.folder / c.first.payout), earlier);
    const WrittenPayout& kept = designer_state(program.session).written_payout;
    EXPECT_FALSE(kept.expected);
    EXPECT_FALSE(kept.filling);
    EXPECT_TRUE(kept.file_name.empty());
    EXPECT_TRUE(kept.records.records.empty());

    program.session.program.payout_file_name = c.first.payout;
    view_design_payout(program.session);
    EXPECT_EQ(program.session.payout.file.points_from_memory, 0);
    const ShownView shown = testing::shown_view(program.session, program.host);
    view_pay_file(program.session, 1);
    const ShownView from_file = testing::shown_view(program.session, program.host);
    EXPECT_GT(shown.count, 2);
    EXPECT_EQ(shown.count, from_file.count);
    EXPECT_TRUE(shown.slots == from_file.slots);
    EXPECT_EQ(shown.frame, from_file.frame);
  }
}

}  // namespace
}  // namespace wyndra
