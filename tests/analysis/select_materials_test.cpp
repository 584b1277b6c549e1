/*
 * Drives select_materials through scripted dialogs and checks what it leaves in the material
 * record, the loaded database and the message output. A test queues one script per dialog in the
 * order the dialogs will open, calls run(), and then compares the bench's state. That state
 * survives between run() calls of one test, which the tests of repeated calls depend on. The last
 * test carries a chosen material on into the header of a payout file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../support/choice_buttons.h"
#include "analysis/analysis_commands.h"
#include "analysis/material_dialogs.h"
#include "analysis/material_text.h"
#include "base/file_save.h"
#include "material_bench.h"
#include "payout/payout_writer.h"

namespace wyndra {
namespace {

using platform::Dialog;
using testing::MaterialBench;

// Controls of dialog 195.
constexpr int kRovingType = 1346;
constexpr int kRovingList = 1048;
constexpr int kResinType = 1347;
constexpr int kResinList = 1049;
constexpr int kTex = 1057;
constexpr int kFibreDensity = 1001;
constexpr int kRovingWidth = 1002;
constexpr int kResinDensity = 1008;
// Rows of the type lists.
constexpr int kAramid = 2;
// Rows count from 0. Row 0 is glass, where the dialog starts, so a test that selects no roving
// type gets E-glass.
constexpr int kCarbon = 1;
constexpr int kEpoxy = 1;
constexpr int kOtherResin = 2;

constexpr int kQuestionDialog = 109;

// Records are numbered from 1 without the heading line: E-glass 2400 is record 1, T700S is 3,
// Epoxy LY556 is 4, six in all. The quoted name puts a comma inside a field, and the tex "abc" is
// there to fail conversion.
constexpr const char* kDatabase =
    "; name, type, tex, density, strength, modulus, elongation, filaments, diameter, width\n"
    "Fibre,Glass,E-glass 2400,2400,2.6,3450000000,72000000000,4.8,4000,17,4.5\n"
    "Fibre,Glass,E-glass 1200,1200,2.55,3400000000,73000000000,4.7,2000,17,3.2\n"
    "Fibre,Carbon,\"T700S, 12K\",800,1.8,4900000000,230000000000,2.1,12000,7,6.35\n"
    "Resin,Epoxy,Epoxy LY556,-,1.15\n"
    "Resin,Polyester,Ortho polyester,-,1.25\n"
    "Fibre,Other,Bad tex,abc,2.6,0,0,0,0,0,4\n";

// Fixture that writes kDatabase anew for each test. Its helpers fill the dialog queue, so call
// them before run() and in the order the dialogs open.
class SelectMaterialsTest : public MaterialBench {
 protected:
  void SetUp() override {
    MaterialBench::SetUp();
    write_csv(kDatabase);
  }
  // Queues dialog 195's script, then dialog 176 answered with its button
  // (Cancel: the values taken over stay as they are).
  void choose(std::function<void(Dialog&)> script, int winding_button = platform::id_cancel) {
    host.dialog_host.queue(std::move(script));
    host.dialog_host.queue([winding_button](Dialog& d) { d.user_click(winding_button); });
  }
  // Status starts at 99, so a 0 or -1 that comes back was set by select_materials itself.
  int run() {
    int status = 99;
    select_materials(session, 1, status);
    return status;
  }
  // Call this ahead of choose() when a fibre data set already exists, because the question opens
  // before dialog 195.
  void answer_question(int button) {
    host.dialog_host.queue([button](Dialog& d) {
      EXPECT_EQ(d.number(), kQuestionDialog);
      d.user_click(button);
    });
  }
};

TEST_F(SelectMaterialsTest, CancelWithNothingChosenAppliesTheDefaults) {
  material.resin_density = 7;
  choose([](Dialog& d) { d.user_click(platform::id_cancel); });
  EXPECT_EQ(run(), 0);
  EXPECT_TRUE(wrote("No Resin Data Set!"));
  EXPECT_TRUE(wrote("No Fibre Data Set!"));
  EXPECT_EQ(host.dialog_host.shown, (std::vector<int>{195, 176}));
  EXPECT_EQ(material.fibre_data_set, 0);
  EXPECT_EQ(material.num_rovings, 1);
  EXPECT_EQ(material.roving_width, 3.0);
  EXPECT_EQ(material.fibre_tex, 1200.0);
  EXPECT_EQ(material.fibre_density, 2.4);
  EXPECT_EQ(material.resin_density, 1.2);
  EXPECT_EQ(material.fibre_volume_percent, 50.0);
  EXPECT_EQ(material.fibre_mass_percent, 50.0);
}

TEST_F(SelectMaterialsTest, ListsShowTheRecordsOfTheChosenTypes) {
  // The script runs later, inside run(), so what it reads is copied to locals that outlive the
  // dialog and is compared afterwards.
  std::vector<std::string> glass, carbon;
  std::string tex_first, tex_second, density, resin_density;
  choose([&](Dialog& d) {
    glass = d.at(kRovingList).items;
    tex_first = d.text(kTex);
    d.user_select(kRovingList, 1);
    tex_second = d.text(kTex);
    density = d.text(kFibreDensity);
    d.user_select(kRovingType, kCarbon);
    carbon = d.at(kRovingList).items;
    d.user_select(kResinType, kEpoxy);
    resin_density = d.text(kResinDensity);
    EXPECT_FALSE(d.at(kTex).enabled);
    EXPECT_TRUE(d.at(kRovingWidth).enabled);
    d.user_click(platform::id_ok);
  });
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(glass, (std::vector<std::string>{"[   1]  E-glass 2400", "[   2]  E-glass 1200"}));
  EXPECT_EQ(carbon, std::vector<std::string>{"[   3]  T700S, 12K"});
  EXPECT_EQ(tex_first, "2400");
  EXPECT_EQ(tex_second, "1200");
  EXPECT_EQ(density, "2.55");
  EXPECT_EQ(resin_density, "1.15");
  // The selection is kept as a database record number, not a list row: T700S stands in row 0 of
  // the carbon list but is record 3.
  EXPECT_EQ(database.selected_fibre, 3);
  EXPECT_EQ(database.selected_resin, 4);
  EXPECT_EQ(material.fibre_name, "T700S, 12K");
  EXPECT_EQ(material.fibre_type, "Carbon");
  EXPECT_EQ(material.resin_name, "Epoxy LY556");
  EXPECT_EQ(material.resin_type, "Epoxy");
  EXPECT_EQ(material.fibre_tex, 800.0);
  EXPECT_EQ(material.fibre_density, 1.8);
  EXPECT_EQ(material.roving_width, 6.35);
  EXPECT_EQ(material.resin_density, 1.15);
  EXPECT_EQ(material.fibre_data_set, 1);
  EXPECT_EQ(material.num_rovings, 1);
}

// The database has no resin of type Other, so OK is pressed with an empty resin list. The density
// then becomes 1.0, whereas having neither fibre nor resin gives 1.2.
TEST_F(SelectMaterialsTest, FibreWithoutResinTakesResinDensityOne) {
  choose([](Dialog& d) {
    d.user_select(kResinType, kOtherResin);
    EXPECT_TRUE(d.at(kResinList).items.empty());
    d.user_click(platform::id_ok);
  });
  EXPECT_EQ(run(), 0);
  EXPECT_TRUE(wrote("No Resin Data Set!"));
  EXPECT_EQ(database.selected_resin, 0);
  EXPECT_EQ(material.resin_density, 1.0);
  EXPECT_EQ(material.fibre_tex, 2400.0);
  EXPECT_EQ(material.roving_width, 4.5);
  EXPECT_EQ(material.fibre_data_set, 1);
}

// The empty aramid list leaves 2400 on display from the first glass record, yet the material gets
// the default tex of 1200. What counts is the selection, not the text still in the fields.
TEST_F(SelectMaterialsTest, ResinWithoutFibreKeepsItsOwnDensity) {
  choose([](Dialog& d) {
    d.user_select(kRovingType, kAramid);
    EXPECT_TRUE(d.at(kRovingList).items.empty());
    EXPECT_EQ(d.text(kTex), "2400");  // the fields keep what they showed
    d.user_select(kResinType, kEpoxy);
    d.user_click(platform::id_ok);
  });
  EXPECT_EQ(run(), 0);
  EXPECT_TRUE(wrote("No Fibre Data Set!"));
  EXPECT_EQ(database.selected_fibre, 0);
  EXPECT_EQ(material.resin_density, 1.15);
  EXPECT_EQ(material.fibre_density, 2.4);
  EXPECT_EQ(material.fibre_tex, 1200.0);
  EXPECT_EQ(material.fibre_data_set, 0);
}

TEST_F(SelectMaterialsTest, TypedRovingWidthIsTakenOnOkAndDroppedOnCancel) {
  choose([](Dialog& d) {
    d.user_set_text(kRovingWidth, "7.25");
    d.user_click(platform::id_cancel);
  });
  run();
  EXPECT_EQ(material.roving_width, 3.0);
  // Column K is the eleventh field of a record, the roving width.
  EXPECT_EQ(without_trailing_blanks(database.record(1)->column('K')), "4.5");

  // With no fibre data set the next run opens dialog 195 at once, so no question needs an answer.
  // The OK in that run sets one, which is why the third run is asked first.
  material.fibre_data_set = 0;
  std::string shown_next_time;
  choose([](Dialog& d) {
    d.user_set_text(kRovingWidth, "7.25");
    d.user_click(platform::id_ok);
  });
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(material.roving_width, 7.25);
  EXPECT_EQ(without_trailing_blanks(database.record(1)->column('K')), "7.25");
  answer_question(testing::kYesButton);
  choose([&](Dialog& d) {
    shown_next_time = d.text(kRovingWidth);
    d.user_click(platform::id_cancel);
  });
  run();
  EXPECT_EQ(shown_next_time, "7.25");
}

// The file is deleted between the calls, so the later runs can succeed only on the records held in
// memory.
TEST_F(SelectMaterialsTest, SecondCallAsksForANewMaterialAndNeverReadsTheFileAgain) {
  choose([](Dialog& d) { d.user_click(platform::id_ok); });
  ASSERT_EQ(run(), 0);
  ASSERT_EQ(material.fibre_data_set, 1);
  std::filesystem::remove(folder / "work" / "wyndra_material_data.csv");

  host.dialog_host.shown.clear();
  answer_question(testing::kNoButton);
  // Answering No skips dialog 195, so choose() would queue one script too many.
  host.dialog_host.queue([](Dialog& d) { d.user_click(platform::id_cancel); });
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(host.dialog_host.shown, (std::vector<int>{kQuestionDialog, 176}));
  EXPECT_EQ(session.program.question.message, 475);

  host.dialog_host.shown.clear();
  answer_question(testing::kYesButton);
  choose([](Dialog& d) { d.user_click(platform::id_cancel); });
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(host.dialog_host.shown, (std::vector<int>{kQuestionDialog, 195, 176}));
  EXPECT_EQ(database.material_count, 6);
}

// The failed tex becomes 0 while the width of 4 from the same record is still taken, so a failure
// status does not mean that the material was left untouched.
TEST_F(SelectMaterialsTest, NumberThatDoesNotConvertGivesAFailureStatus) {
  choose([](Dialog& d) {
    d.user_select(kRovingType, 3);  // "Other": the record with tex "abc"
    d.user_click(platform::id_ok);
  });
  EXPECT_NE(run(), 0);
  EXPECT_EQ(material.fibre_tex, 0.0);
  EXPECT_EQ(material.roving_width, 4.0);
}

TEST_F(SelectMaterialsTest, MissingDatabaseGivesMinusOneAndNoDialog) {
  std::filesystem::remove(folder / "work" / "wyndra_material_data.csv");
  material.fibre_tex = 5;
  EXPECT_EQ(run(), -1);
  EXPECT_TRUE(host.dialog_host.shown.empty());
  EXPECT_EQ(material.fibre_tex, 5.0);
  // One message names both files and both folders looked in.
  const std::string said =
      "No material database found: looked for wyndra_material_data.csv and "
      "wyndra_material_data.xls in the working folder " +
      std::filesystem::current_path().string() + " and in the program folder " +
      (folder / "program").string() + ". Put the database in one of these folders.";
  ASSERT_EQ(host.dialog_host.boxes.size(), 1u);
  EXPECT_EQ(host.dialog_host.boxes[0].text, said);
}

TEST_F(SelectMaterialsTest, PayoutHeaderCarriesTheMaterialSet) {
  choose([](Dialog& d) {
    d.user_select(kResinType, kEpoxy);
    d.user_click(platform::id_ok);
  });
  ASSERT_EQ(run(), 0);
  FileSave pay(session);
  ASSERT_TRUE(pay.open("M.PAY"));
  const PayoutHeader header{.no_passes = 2,
                            .clearance = 10,
                            .band_width = 4.5f,
                            .point_count = 0,
                            .mandrel_name = "M.MND",
                            .type = 15,
                            .circuit_fibre_length = 1000};
  ASSERT_TRUE(RHED(session, pay, header, nullptr));
  ASSERT_TRUE(pay.commit());
  // Read back only after commit() has succeeded. Each expected line is searched with a newline on
  // both sides, so a longer line that merely contains it does not match.
  const std::string text = testing::ScratchFolder::read(folder / "work" / "M.PAY");
  // 2 passes of 1 m of 2400 tex: 4.8 g of fibre, as much resin at 50 %.
  for (const char* line :
       {"$FIBER-TEX=2400.000", "$FIBER-NUM-ROVINGS=1", "$FIBER-ROVING-WIDTH=4.500",
        "$FIBER-MASS-PERCENT=50.000", "$FIBER-VOLUME-PERCENT=50.000", "$FIBER-NAME=E-glass 2400",
        "$FIBER-TYPE=Glass", "$RESIN-NAME=Epoxy LY556", "$RESIN-TYPE=Epoxy", "$MASS-FIBRE=4.800",
        "$MASS-RESIN=4.800", "$MASS=9.600"})
    EXPECT_NE(text.find(std::string("\n") + line + "\n"), std::string::npos) << line;
}

}  // namespace
}  // namespace wyndra
