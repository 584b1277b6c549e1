#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "../support/choice_buttons.h"
#include "../support/started_program.h"
#include "design_bench.h"
#include "designs/axisymmetric/designer_state.h"
#include "designs/axisymmetric/framework/formwiz_sheet.h"
#include "designs/axisymmetric/reducer/reducer.h"
#include "designs/shaped/duct/mbd_parameters.h"
#include "designs/shaped/tee/t_winding_dialog.h"
#include "graphics/graphics_commands.h"
#include "shaped/shaped_sheets.h"
#include "shown_view.h"

namespace wyndra {
namespace {

using testing::ScratchFolder;
using testing::ShownView;
using testing::StartedProgram;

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
       answer(p, testing::kNoButton);   // no sphere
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
       answer(p, testing::kYesButton);  // "Load Existing parameter Data?"
       choose(p, "javelin.par");
       answer(p, kSheetCalculate);
       answer(p, testing::kNoButton);  // not saved again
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
       sheet(p, testing::kElbowSheet, kSheetCalculate);
       choose(p, "bend.par");
       p.procedure.on_command(310);
     },
     "bend.PAY"},
    {"plate",
     [](StartedProgram& p) {
       sheet(p, testing::kPlateSheet, kSheetCalculate);
       answer(p, testing::kYesButton);  // "Save Plate Data?"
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
         testing::type_duct_values(d, values);
         d.user_click(mbd_id::calculate);
       });
       choose(p, "duct.par");
       p.procedure.on_command(325);
     },
     "duct.pay"},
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

// A design refused or cancelled keeps nothing for a view, whether it stopped
// before laying its points or after keeping them: the payout of its name
// from an earlier run stays, and the next view of it reads the file.
TEST(DesignView, ARefusedOrCancelledDesignLeavesNothingKept) {
  struct Case {
    const char* design;
    std::function<void(StartedProgram&)> refused;
  };
  const Case cases[] = {
      {"pipe whose mandrel cannot be saved, after its points were laid",
       [](StartedProgram& p) {
         std::filesystem::remove(p.folder / "pipe.MND");
         std::filesystem::create_directory(p.folder / "pipe.MND");
         sheet(p, {{1, "50"}, {2, "100"}, {3, "0"}, {4, "1000"}, {5, "45"}, {6, "0.2"}, {7, "10"}},
               kSheetCalculate);
         choose(p, "pipe.par");
         first_pattern(p);
         answer(p, testing::kNoButton);  // the mandrel file not opened: not tried again
         p.procedure.on_command(304);
       }},
      {"pipe with its band pattern cancelled",
       [](StartedProgram& p) {
         sheet(p, {{1, "50"}, {2, "100"}, {3, "0"}, {4, "1000"}, {5, "45"}, {6, "0.2"}, {7, "10"}},
               kSheetCalculate);
         choose(p, "pipe.par");
         answer(p, platform::id_cancel);
         p.procedure.on_command(304);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.design);
    StartedProgram program;
    std::filesystem::current_path(program.folder.path());
    program.clear_output();
    pipe(program);
    ASSERT_TRUE(std::filesystem::exists(program.folder / "pipe.PAY"));
    const std::string earlier = ScratchFolder::read(program.folder / "pipe.PAY");

    c.refused(program);
    // Every answer was taken: the design got as far as asking them all.
    EXPECT_TRUE(program.host.dialog_host.faults.empty());
    EXPECT_EQ(program.host.dialog_host.pending(), 0u);
    EXPECT_EQ(ScratchFolder::read(program.folder / "pipe.PAY"), earlier);
    const WrittenPayout& kept = designer_state(program.session).written_payout;
    EXPECT_FALSE(kept.expected);
    EXPECT_FALSE(kept.filling);
    EXPECT_TRUE(kept.file_name.empty());
    EXPECT_TRUE(kept.records.records.empty());

    program.session.program.payout_file_name = "pipe.PAY";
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
