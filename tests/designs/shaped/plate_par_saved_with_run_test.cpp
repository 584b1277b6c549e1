#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../../support/choice_buttons.h"
#include "../../support/folder_snapshot.h"
#include "../design_bench.h"
#include "designs/axisymmetric/formwiz_commands.h"
#include "designs/shaped/formwiz_shaped.h"

namespace wyndra {
namespace {

using testing::DesignBench;
using testing::ScratchFolder;

constexpr int kPlateType = 2;

class PlateParSavedWithRunTest : public DesignBench {
 protected:
  // Loads the file on the plate's sheet, calculates it and answers Yes to
  // "Save Plate Data?" with job.par.
  void calculate_saving_as_job(const std::string& file) {
    ScratchFolder::write(folder / file, ScratchFolder::read(std::string(WYNDRA_TEST_DATA_DIR) +
                                                            "/designs/shaped/" + file));
    connect_shaped_designers(session);
    click_next_dialog(kSheetReadParams);
    click_next_dialog(testing::kYesButton);  // "Load Existing Plate Data?"
    host.files.queue(path_of(file));
    click_next_dialog(kSheetCalculate);
    click_next_dialog(testing::kYesButton);  // "Save Plate Data?"
    host.files.queue(path_of("job.par"));
    std::string name(30, ' ');
    int length = 0;
    formwiz_dispatch(session, kPlateType, name, length, 0, 30);
  }
};

// The parameter file saved on Calculate belongs to the run: a run that is
// refused leaves the earlier file as it was.
TEST_F(PlateParSavedWithRunTest, ARefusedRunKeepsTheEarlierParameterFile) {
  ScratchFolder::write(folder / "job.par", "earlier job.par\n");
  ScratchFolder::write(folder / "job.PAY", "earlier job.PAY\n");
  calculate_saving_as_job("sheet_bad/plate_too_long.par");
  ASSERT_FALSE(host.dialog_host.boxes.empty());
  EXPECT_EQ(host.dialog_host.boxes.back().text,
            "Winding Is Too Long For The Plate, Generation Aborted");
  EXPECT_EQ(ScratchFolder::read(folder / "job.par"), "earlier job.par\n");
  EXPECT_EQ(ScratchFolder::read(folder / "job.PAY"), "earlier job.PAY\n");
  EXPECT_FALSE(session.designs.formwiz.result_written);
}

// A run that writes its files saves the sheet with them.
TEST_F(PlateParSavedWithRunTest, ARunThatWritesItsFilesSavesTheSheetWithThem) {
  ScratchFolder::write(folder / "job.par", "earlier job.par\n");
  calculate_saving_as_job("plate1.par");
  ASSERT_TRUE(session.designs.formwiz.result_written);
  const std::string saved = ScratchFolder::read(folder / "job.par");
  EXPECT_TRUE(saved.starts_with("PLATES1")) << saved;
  EXPECT_TRUE(std::filesystem::exists(folder / "job.PAY") ||
              std::filesystem::exists(folder / "JOB.PAY"));
  for (const std::string& name : files()) EXPECT_FALSE(name.starts_with(".")) << name;
}

}  // namespace
}  // namespace wyndra
