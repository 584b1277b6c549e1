// The bad inputs of tests/data/designs/shaped/bad, each through the command
// that reads it, with the message it must give.
#include <gtest/gtest.h>

#include <filesystem>

#include "../../support/started_program.h"
#include "designs/axisymmetric/framework/formwiz_sheet.h"
#include "designs/shaped/duct/mbd_parameters.h"
#include "designs/shaped/tee/t_winding_dialog.h"

namespace wyndra {
namespace {

using testing::ScratchFolder;
using testing::StartedProgram;

std::filesystem::path shaped_data(const std::string& name) {
  return std::filesystem::path(WYNDRA_TEST_DATA_DIR) / "designs" / "shaped" / name;
}

// The start of the name picks the command in the test body: cam_, tee_ and mbd_ each have a
// branch, and a name with none of these goes through the pipe conversion.
struct BadFile {
  const char* name;
  // Compared with starts_with, so a row may stop early: "Error Reading .PAR file
  // cam_wrong_tag.par" also accepts a message that goes on after the name.
  const char* message;  // the last box shown, or a text-window line
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of BadFile.
// Without it a failing case is printed as raw bytes.
void PrintTo(const BadFile& bad, std::ostream* out) {
  *out << bad.name;
}

const BadFile kBadFiles[] = {
    {"cam_19_points_a_turn.par", "error -n_paypt_per_rev < 20"},
    {"cam_wrong_tag.par", "Error Reading .PAR file cam_wrong_tag.par"},
    {"cam_twelve_records.par",
     "Error Reading .PAR file cam_twelve_records.par: Rotation direction (record 13) is missing"},
    {"cam_letter_in_radius.par",
     "Error Reading .PAR file cam_letter_in_radius.par: Radius 2 (record 7) is not a number"},
    {"cam_radius_too_small.par", "error - check circle data"},
    {"cam_circle_inside.par", "error - check circle data"},
    {"cam_band_width_zero.par", "error - BWID <= 0"},
    {"cam_centre_far_away.par", "error - centre 2 first coordinate out of range"},
    {"cam_centre_1e308.par", "error - centre 2 first coordinate out of range"},
    {"cam_axis_far_away.par", "error - axial centre out of range"},
    {"cam_length_too_long.par", "error - mandrel length out of range"},
    {"cam_clearance_huge.par", "error - clearance out of range"},
    {"cam_too_many_points.par", "Too many payout points for the cam: 100001 (at most 99999)"},
    {"tee_letter_in_value.par", "Error Reading .PAR file tee_letter_in_value.par"},
    {"tee_four_values.par", "Error Reading .PAR file tee_four_values.par"},
    {"tee_band_width_below.par", "BWID: Bandwidth: Value out of range"},
    {"mbd_missing_values.par", "Read Wyndra Text Window for errors and warnings"},
    {"mbd_mandrel_path.par", "Mandrel file name is not a bare name: ../FUZZ.MND"},
    {"mbd_value_over_field.par", "$MBD_YAW_RADIUS is longer than its field of 30 characters"},
    {"mbd_friction_zero.par",
     "MBD_FRIC_COEF must be a number above 0 and at most 1000000"},
    {"pipe_records_short.pay", "Point records do not match the header's point count"},
    {"pipe_letter_in_record.pay", "Point records do not match the header's point count"},
    {"pipe_no_records.pay", "Errors, Check Data"},
};

class ShapedBadFilesTest : public ::testing::TestWithParam<BadFile> {
 protected:
  ShapedBadFilesTest() {
    // The member program is built before this body runs, so its folder already exists. The change
    // holds for the whole process and makes bare file names resolve in the scratch folder.
    std::filesystem::current_path(program.folder.path());
    ScratchFolder::write(
        program.folder / "FUZZ.MND",
        ScratchFolder::read(std::string(WYNDRA_TEST_DATA_DIR) + "/mandrel/spine_mnd.mnd"));
    // shown() searches these lines, so anything printed during start-up must go first or it could
    // pass for the expected message.
    program.clear_output();
  }
  // File choices and dialog answers wait in separate queues. Order matters within each queue, and
  // both must be filled before on_command, which uses them up while it runs.
  void choose(const std::string& name) {
    program.host.files.queue((program.folder / name).string());
  }
  void click(int button) {
    // The button is captured by value because the lambda runs after click() has returned.
    program.host.dialog_host.queue([button](platform::Dialog& d) { d.user_click(button); });
  }
  bool shown(const std::string& text) const {
    for (const auto& box : program.host.dialog_host.boxes)
      if (box.text.starts_with(text)) return true;
    for (const std::string& line : program.lines())
      if (line.starts_with(text)) return true;
    return false;
  }
  StartedProgram program;
};

TEST_P(ShapedBadFilesTest, GivesItsMessageAndWritesNothing) {
  const std::string name = GetParam().name;
  const std::string original = ScratchFolder::read(shaped_data("bad/" + name));
  // The command gets a copy, so one that wrote to its input could not damage the test data.
  ScratchFolder::write(program.folder / name, original);
  if (name.starts_with("cam_")) {
    choose(name);
    program.procedure.on_command(326);
  } else if (name.starts_with("tee_")) {
    click(t_winding_id::mandrel);
    click(kSheetReadParams);
    choose(name);
    // The sheet again when the file was read: its values are checked as
    // the user's would be.
    for (int i = 0; i < 2; ++i)
      program.host.dialog_host.queue([](platform::Dialog& d) {
        // Whichever dialog comes up takes this answer. On the sheet it tries to calculate, and if
        // a value is refused and the sheet stays open, the cancel closes it; a message box just
        // gets the cancel.
        if (d.number() == kFormwizSheet) d.user_click(kSheetCalculate);
        if (!d.ended()) d.user_click(platform::id_cancel);
      });
    program.procedure.on_command(323);
  } else if (name.starts_with("mbd_")) {
    // Both clicks belong to one answer because they act on the same open dialog: the values are
    // read first and then calculated.
    program.host.dialog_host.queue([](platform::Dialog& d) {
      d.user_click(mbd_id::read_params);
      d.user_click(mbd_id::calculate);
    });
    choose(name);
    choose("out.par");
    click(platform::id_cancel);  // the dialog again
    program.procedure.on_command(325);
  } else {
    ScratchFolder::write(
        program.folder / "tee.mnd",
        ScratchFolder::read(std::string(WYNDRA_TEST_DATA_DIR) + "/mandrel/mesh_fetxt.mnd"));
    // The same command 323 as for the tee files, but another button. The tee.mnd written above is
    // a good mandrel, so the pipe file is the only bad input.
    click(t_winding_id::convert);
    choose(name);
    click(platform::id_cancel);  // circuits kept
    choose("tee.mnd");
    click(2);                    // no sphere
    click(platform::id_cancel);  // no offset
    click(platform::id_cancel);
    program.procedure.on_command(323);
  }
  // GoogleTest evaluates the streamed lambda only when the check fails; it then lists each box and
  // text line, so the message really given can be seen.
  EXPECT_TRUE(shown(GetParam().message)) << [&] {
    std::string all;
    for (const auto& box : program.host.dialog_host.boxes) all += "[box] " + box.text + "\n";
    for (const std::string& line : program.lines()) all += line + "\n";
    return all;
  }();
  EXPECT_EQ(ScratchFolder::read(program.folder / name), original);
  // The dot is kept, so "cam_wrong_tag.par" gives "cam_wrong_tag." and the outputs looked for are
  // cam_wrong_tag.mnd and cam_wrong_tag.pay.
  const std::string stem = name.substr(0, name.find('.') + 1);
  std::vector<std::string> outputs{"tmp.pay"};
  if (name.starts_with("cam_")) outputs = {stem + "mnd", stem + "pay"};
  for (const std::string& output : outputs)
    EXPECT_FALSE(std::filesystem::exists(program.folder / output)) << output;
}

INSTANTIATE_TEST_SUITE_P(Shaped, ShapedBadFilesTest, ::testing::ValuesIn(kBadFiles));

// Every file of the bad folder is in the table.
TEST(ShapedBadFiles, EveryFileHasItsCase) {
  // A file added to the folder without a row fails here, so it cannot be left untested unnoticed.
  for (const auto& entry : std::filesystem::directory_iterator(shaped_data("bad"))) {
    const std::string name = entry.path().filename().string();
    bool listed = name == "pipe_of_another_type.pay";  // refused without a message
    for (const BadFile& bad : kBadFiles) listed = listed || name == bad.name;
    EXPECT_TRUE(listed) << name;
  }
}

}  // namespace
}  // namespace wyndra
