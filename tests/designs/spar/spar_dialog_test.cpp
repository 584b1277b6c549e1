/*
 * Drives the spar command through the main window procedure, with scripts standing in for the user
 * at each dialog, and checks what the parameter sheet shows, saves, reads back and refuses.
 * Answers to dialogs and file prompts are queued before the step that opens them, since a command
 * runs its dialogs through before it returns. Scripts copy what they see into locals of the test,
 * which are compared once the sheet has closed. Saved sheets are compared as lines of text, where
 * the position of a line decides which field it belongs to.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "../../support/started_program.h"
#include "../../support/text_lines.h"
#include "designs/shaped/spar/spar_dialogs.h"
#include "designs/shaped/spar/spar_sheet_file.h"

namespace wyndra {
namespace {

using testing::ScratchFolder;
using testing::StartedProgram;
using testing::text_lines;
namespace id = spar_id;

constexpr int kSparMenu = 317;

// The spar command from the Formwiz menu, with the options dialog answered
// by a button and the parameter dialog by a script, then the options dialog
// closed.
class SparDialogTest : public ::testing::Test {
 protected:
  // Moves the working directory into the scratch folder and drops what start-up wrote, so that
  // later wrote() checks are not met by start-up text. The directory belongs to the whole process,
  // so every test on this fixture sets it again here.
  SparDialogTest() {
    std::filesystem::current_path(program.folder.path());
    program.clear_output();
  }
  // The button is captured by value because the script runs after this method has returned.
  void choose(int button) {
    program.host.dialog_host.queue([button](platform::Dialog& d) { d.user_click(button); });
  }
  // Queues three answers in the order the dialogs open: the options, the sheet, and the options
  // again once the sheet has closed. The sheet script has to end its dialog itself, by Cancel or
  // by a successful CALCULATE. It may hold references to the test's locals, since the dialogs are
  // over when on_command returns.
  void run(int button, std::function<void(platform::Dialog&)> sheet) {
    choose(button);
    program.host.dialog_host.queue(std::move(sheet));
    choose(id::cancel);
    program.procedure.on_command(kSparMenu);
    EXPECT_TRUE(program.host.dialog_host.faults.empty());
  }
  // Answers the next file prompt with a full path, so it must be called before the click that
  // opens the prompt.
  void file(const std::string& name) { program.host.files.queue((program.folder / name).string()); }
  std::vector<std::string> read(const std::string& name) const {
    return text_lines(ScratchFolder::read(program.folder / name));
  }
  StartedProgram program;
};

// The defaulted comparison lets whole maps of fields be compared in one EXPECT_EQ.
struct FieldState {
  std::string text;
  bool enabled;
  bool operator==(const FieldState&) const = default;
};

TEST_F(SparDialogTest, EachWindingOpensTheSheetWithItsFields) {
  const std::vector<int> watched{id::extra_dwell_1, id::extra_dwell_2,    id::end_turning_length,
                                 id::friction,      id::dome_sections,    id::shaft_radius,
                                 id::shaft_length,  id::payout_clearance, id::dwell_hold_radius,
                                 id::speed_override};
  struct ModeCase {
    int button;
    std::map<int, FieldState> fields;
    std::string dome_sections_label;
    bool list_enabled;
  };
  const FieldState empty{"", true};
  const FieldState off{"0.0", false};
  const FieldState speed{"   1.000", true};
  const std::map<int, FieldState> untouched{
      {id::extra_dwell_1, empty}, {id::extra_dwell_2, empty},    {id::end_turning_length, empty},
      {id::friction, empty},      {id::dome_sections, empty},    {id::shaft_radius, empty},
      {id::shaft_length, empty},  {id::payout_clearance, empty}, {id::dwell_hold_radius, empty},
      {id::speed_override, speed}};
  const std::map<int, FieldState> end_plate{
      {id::extra_dwell_1, off},          {id::extra_dwell_2, off},
      {id::end_turning_length, off},     {id::friction, off},
      {id::dome_sections, {"0", false}}, {id::shaft_radius, off},
      {id::shaft_length, off},           {id::payout_clearance, {"200.0", false}},
      {id::dwell_hold_radius, empty},    {id::speed_override, speed}};
  // The boss sheet is the end plate sheet with three boxes opened again. Its dome sections box
  // also starts as "0.0" where the end plate has "0", and it carries another label.
  std::map<int, FieldState> boss = end_plate;
  boss[id::dome_sections] = {"0.0", true};
  boss[id::shaft_radius] = {"0.0", true};
  boss[id::shaft_length] = {"0.0", true};
  const std::vector<ModeCase> cases{
      {id::high_angle, untouched, "No. Dome sections", true},
      {id::low_angle_end_plate, end_plate, "No. Dome sections", false},
      {id::low_angle_boss, boss, "Elliptal boss Dim A", false},
      {id::transition, untouched, "No. Dome sections", true},
      {id::low_angle_dome, untouched, "No. Dome sections", true}};
  for (const ModeCase& c : cases) {
    // Declared inside the loop, so that no state from the previous button can satisfy the checks
    // for this one.
    std::map<int, FieldState> seen;
    std::string label;
    std::string chosen;
    bool list_enabled = false;
    run(c.button, [&](platform::Dialog& d) {
      for (int box : watched) seen[box] = {d.text(box), d.at(box).enabled};
      label = d.at(id::dome_sections_label).caption;
      const platform::Control& list = d.at(id::clearance_mode);
      list_enabled = list.enabled;
      // With nothing selected, a selection of -1 would turn into a huge index and at() would throw
      // instead of reading outside the list.
      chosen = list.items.at(static_cast<std::size_t>(list.selection));
      EXPECT_EQ(list.items.size(), 3u);
      d.user_click(id::cancel);
    });
    EXPECT_EQ(seen, c.fields) << c.button;
    EXPECT_EQ(label, c.dome_sections_label) << c.button;
    EXPECT_EQ(list_enabled, c.list_enabled) << c.button;
    // The same entry is selected at the start for all five buttons, including the two whose list
    // is disabled.
    EXPECT_EQ(chosen, "6: Envelope from DXF") << c.button;
  }
  // Cancel in the sheet goes back to the options, whose Cancel ends the design.
  const auto& shown = program.host.dialog_host.shown;
  // Five runs show the options twice each, before and after the sheet, which gives 10, and the
  // sheet once each, which gives 5.
  EXPECT_EQ(std::count(shown.begin(), shown.end(), kSparOptionsDialog), 10);
  EXPECT_EQ(std::count(shown.begin(), shown.end(), kSparParameterDialog), 5);
}

// Modes 1 and 2 have no button; the sheet still prepares them.
TEST_F(SparDialogTest, TheModesWithoutAButtonPrepareTheirFields) {
  struct Expected {
    int mode;
    std::map<int, FieldState> fields;
  };
  const FieldState open{"", true};
  const FieldState off{"0.0", false};
  const std::vector<Expected> cases{
      {1,
       {{id::payout_clearance, {"200.0", false}},
        {id::dome_length, off},
        {id::dome_sections, off},
        {id::shaft_radius, off},
        {id::shaft_length, off},
        {id::dwell_hold_radius, off},
        {id::extra_dwell_1, open},
        {id::end_turning_length, open},
        {id::friction, open}}},
      {2,
       {{id::payout_clearance, {"200.0", false}},
        {id::dome_length, open},
        {id::dome_sections, {"0", false}},
        {id::shaft_radius, off},
        {id::shaft_length, off},
        {id::dwell_hold_radius, open},
        {id::extra_dwell_1, off},
        {id::end_turning_length, off},
        {id::friction, off}}},
  };
  for (const Expected& c : cases) {
    // With no button to lead here, the dialog is made directly and initialised by hand, and
    // nothing is queued on the host.
    auto d = make_spar_parameter_dialog(program.session, c.mode);
    d->initialise();
    std::map<int, FieldState> seen;
    for (const auto& [box, state] : c.fields) seen[box] = {d->text(box), d->at(box).enabled};
    EXPECT_EQ(seen, c.fields) << c.mode;
    EXPECT_FALSE(d->at(id::clearance_mode).enabled) << c.mode;
    EXPECT_EQ(d->text(id::mode_field), std::to_string(c.mode));
  }
  EXPECT_STREQ(spar_tag(1), "SPAR1");
  EXPECT_STREQ(spar_tag(2), "SPAR2");
}

TEST_F(SparDialogTest, OptionsCarryTheCatalogueCaptions) {
  std::vector<std::string> captions;
  std::string title;
  program.host.dialog_host.queue([&](platform::Dialog& d) {
    title = d.title();
    // Relies on the five button ids being consecutive, with high_angle the lowest and
    // low_angle_dome the highest.
    for (int b = id::high_angle; b <= id::low_angle_dome; ++b) captions.push_back(d.at(b).caption);
    // Enter on the default button.
    d.command(platform::id_ok, platform::notify::clicked);
  });
  program.procedure.on_command(kSparMenu);
  EXPECT_EQ(title, "Spar Winding");
  EXPECT_EQ(captions,
            (std::vector<std::string>{
                "Spar: High Angle, Turn on Spar section", "Spar: Low Angle, Turn across end plate",
                "Low Angle, Turn across End Dome (Beta)", "Spar: Transition (Joining) path",
                "Spar: Low Angle, Turn across End Dome"}));
  // A single entry shows that the default button opened no sheet and did not bring the options
  // back.
  EXPECT_EQ(program.host.dialog_host.shown, std::vector<int>{kSparOptionsDialog});
}

TEST_F(SparDialogTest, TheInitialEndPlateSheetSavedLineByLine) {
  run(id::low_angle_end_plate, [&](platform::Dialog& d) {
    // "2: Constant Radius" is kept as the envelope mode.
    d.user_select(id::clearance_mode, 1);
    file("sp.par");
    d.user_click(id::write_params);
    EXPECT_FALSE(d.ended());
    d.user_click(id::cancel);
  });
  // An empty box is saved as a line holding one space, so every field keeps its position among the
  // 23 lines. Index 13 is the clearance mode, still "6" after the selection above, and index 15 is
  // the rotation, "-1" while the plus box is not ticked.
  const std::vector<std::string> expected{
      "SPAR2", " ", " ",   " ",  " ", "0.0", " ",   "0.0", " ", "0.0",      " ", " ",
      "200.0", "6", "0.0", "-1", " ", "0",   "0.0", "0.0", " ", "   1.000", " "};
  // The prompt was answered with "sp.par", but the file is made with the extension in capitals,
  // and the session keeps the name without its folder.
  EXPECT_EQ(read("sp.PAR"), expected);
  EXPECT_EQ(program.session.program.design_file_name, "sp.PAR");
}

// Each entry of the sorted clearance list is saved as its own number, which
// the sheet reads back as that entry.
// Each entry of the clearance list is saved as its own number and, read
// back into a sheet opened afresh, is the entry selected again.
TEST_F(SparDialogTest, TheClearanceEntryIsSavedAsItsOwnNumber) {
  std::vector<std::string> tried;
  for (std::size_t entry : {0u, 1u, 2u}) {
    std::string chosen;
    // The first sheet saves the entry and a second, newly opened one reads it. For "2: Constant
    // Radius" the file holds "2" at index 13, and the second sheet, moved to a different entry
    // beforehand, has to return to the one with that text.
    run(id::high_angle, [&](platform::Dialog& d) {
      // The lines before it filled in: a blank line ends the reading.
      for (const auto& [box, text] : std::map<int, std::string>{{id::start_x, "0"},
                                                                {id::finish_x, "1000"},
                                                                {id::min_arc, "20"},
                                                                {id::end_plane_1, "-10"},
                                                                {id::end_plane_2, "1010"},
                                                                {id::band_width, "25"},
                                                                {id::wind_angle, "12"},
                                                                {id::dxf_name, "sec.dxf"},
                                                                {id::extra_dwell_1, "0"},
                                                                {id::extra_dwell_2, "0"},
                                                                {id::end_turning_length, "0"},
                                                                {id::payout_clearance, "200"}})
        d.user_set_text(box, text);
      d.user_select(id::clearance_mode, static_cast<int>(entry));
      chosen = d.at(id::clearance_mode).items.at(entry);
      file("cl.par");
      d.user_click(id::write_params);
      d.user_click(id::cancel);
    });
    SCOPED_TRACE(chosen);
    // Takes the first character of the entry as its number, which holds while the numbers have one
    // digit.
    EXPECT_EQ(read("cl.PAR").at(13), chosen.substr(0, 1));
    std::string read_back;
    run(id::high_angle, [&](platform::Dialog& d) {
      // Another entry first, so that the reading has to choose.
      d.user_select(id::clearance_mode, entry == 0 ? 1 : 0);
      file("cl.PAR");
      d.user_click(id::read_params);
      read_back = d.at(id::clearance_mode)
                      .items.at(static_cast<std::size_t>(d.selection(id::clearance_mode)));
      d.user_click(id::cancel);
    });
    EXPECT_EQ(read_back, chosen);
    tried.push_back(chosen);
  }
  // Guards against a list that agrees with itself in the loop but has lost this entry.
  EXPECT_NE(std::find(tried.begin(), tried.end(), "2: Constant Radius"), tried.end());
}

TEST_F(SparDialogTest, ReadParamsTakesOnlyItsOwnTag) {
  // The 23 lines follow the order in which a sheet is saved. The tag is in small letters here,
  // though sheets write it in capitals, and it is still accepted.
  ScratchFolder::write(program.folder / "boss.par",
                       "spar2\n0\n1000\n20\n-10\n0.0\n1010\n0.0\n25\n0.0\n12.5\nsec.dxf\n200.0\n"
                       "2\n0.0\n1\n40\n300\n150\n100\n80\n   0.800\n15\n");
  std::map<int, std::string> read_in;
  bool checked = false;
  std::string mode_entry;
  run(id::low_angle_end_plate, [&](platform::Dialog& d) {
    file("boss.par");
    d.user_click(id::read_params);
    for (int box : {id::start_x, id::finish_x, id::dxf_name, id::dome_sections, id::speed_override,
                    id::boss_rotation})
      read_in[box] = d.text(box);
    checked = d.checked(id::rotation_plus);
    mode_entry =
        d.at(id::clearance_mode).items[static_cast<std::size_t>(d.selection(id::clearance_mode))];
    d.user_click(id::cancel);
  });
  EXPECT_EQ(read_in, (std::map<int, std::string>{{id::start_x, "0"},
                                                 {id::finish_x, "1000"},
                                                 {id::dxf_name, "sec.dxf"},
                                                 {id::dome_sections, "300"},
                                                 {id::speed_override, "   0.800"},
                                                 {id::boss_rotation, "15"}}));
  EXPECT_TRUE(checked);
  EXPECT_EQ(mode_entry, "2: Constant Radius");
  EXPECT_TRUE(program.host.dialog_host.boxes.empty());

  // The high-angle sheet refuses it and keeps its fields.
  std::string start;
  // The same file now meets a sheet whose tag is SPAR1. The box list was empty up to here, so the
  // single box expected below comes from this refusal.
  run(id::high_angle, [&](platform::Dialog& d) {
    file("boss.par");
    d.user_click(id::read_params);
    start = d.text(id::start_x);
    d.user_click(id::cancel);
  });
  EXPECT_EQ(start, "");
  ASSERT_EQ(program.host.dialog_host.boxes.size(), 1u);
  EXPECT_EQ(program.host.dialog_host.boxes[0].text, "Invalid parametric file type");
}

TEST_F(SparDialogTest, ABlankLineStopsTheReading) {
  ScratchFolder::write(program.folder / "gap.par", "SPAR1\n5\n \n20\n");
  std::map<int, std::string> read_in;
  run(id::high_angle, [&](platform::Dialog& d) {
    d.user_set_text(id::min_arc, "7");
    file("gap.par");
    d.user_click(id::read_params);
    for (int box : {id::start_x, id::finish_x, id::min_arc}) read_in[box] = d.text(box);
    d.user_click(id::cancel);
  });
  EXPECT_EQ(read_in, (std::map<int, std::string>{
                         {id::start_x, "5"}, {id::finish_x, ""}, {id::min_arc, "7"}}));
  ASSERT_EQ(program.host.dialog_host.boxes.size(), 1u);
  EXPECT_EQ(program.host.dialog_host.boxes[0].text, "Error reading parametric file line xxxx");
  EXPECT_TRUE(program.wrote("Line No 3"));
}

// A clearance mode or a rotation that is there but no whole number would
// put the sheet on another entry than the file's: the file is refused by
// its record and field, and no field of the sheet changes.
TEST_F(SparDialogTest, AModeOrRotationThatIsNoWholeNumberRefusesTheFile) {
  // Records are numbered from 1 with the tag included, so record 14 is index 13 of the saved lines
  // and record 16 is index 15. Each case spoils one of the two and leaves the other valid.
  const struct {
    const char* mode;
    const char* rotation;
    const char* refusal;
  } cases[] = {
      {"6a", "1", "Payout Clearance Mode (record 14) is not a whole number"},
      {"6.0", "1", "Payout Clearance Mode (record 14) is not a whole number"},
      {"abc", "-1", "Payout Clearance Mode (record 14) is not a whole number"},
      {"                    6", "1", "Payout Clearance Mode (record 14) is not a whole number"},
      {"2", "minus", "Mandrel rotation in + direction (record 16) is not a whole number"},
      {"2", "-1.0", "Mandrel rotation in + direction (record 16) is not a whole number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " / " + c.rotation);
    // One program serves all the cases and several expect the same message, so text left from an
    // earlier case could satisfy the check for a later one.
    program.clear_output();
    program.host.dialog_host.boxes.clear();
    ScratchFolder::write(program.folder / "odd.par",
                         std::string("spar2\n0\n1000\n20\n-10\n0.0\n1010\n0.0\n25\n0.0\n12.5\n"
                                     "sec.dxf\n200.0\n") +
                             c.mode + "\n0.0\n" + c.rotation +
                             "\n40\n300\n150\n100\n80\n0.8\n15\n");
    std::string start, drawing;
    int mode_before = -1, mode_entry = -1;
    bool plus = false;
    run(id::low_angle_end_plate, [&](platform::Dialog& d) {
      // Typed so that a change would show: the file has 0 for start_x and a drawing name, both
      // ahead of the record at fault. Their staying as they were shows that nothing is applied
      // before the mode and rotation have been checked.
      d.user_set_text(id::start_x, "7");
      d.set_checked(id::rotation_plus, false);
      mode_before = d.selection(id::clearance_mode);
      file("odd.par");
      d.user_click(id::read_params);
      start = d.text(id::start_x);
      drawing = d.text(id::dxf_name);
      mode_entry = d.selection(id::clearance_mode);
      plus = d.checked(id::rotation_plus);
      d.user_click(id::cancel);
    });
    EXPECT_TRUE(program.wrote(std::string("Error Reading .PAR file odd.par: ") + c.refusal));
    EXPECT_EQ(start, "7");
    EXPECT_EQ(drawing, "");
    // In the last two cases the file's mode is a valid "2", which would have moved the selection
    // if the fields had been applied one at a time.
    EXPECT_EQ(mode_entry, mode_before);
    // Cases with rotation "1" would have ticked this box.
    EXPECT_FALSE(plus);
  }
}

TEST(SparClearanceModeLine, ReadAsTheSheetReadsIt) {
  // Leading spaces and a comma are passed over, a plus sign is taken, and a space ends the number,
  // so "  ,+2 tail" gives 2. A letter or a point directly after the digits spoils the whole line,
  // which then gives 0. An empty line and "-0" give 0 as well, so 0 alone does not tell a bad line
  // from a zero.
  const std::vector<std::pair<std::string, int>> cases{{"6", 6},
                                                       {"2", 2},
                                                       {"  ,+2 tail", 2},
                                                       {"-0", 0},
                                                       {"6a", 0},
                                                       {"6.0", 0},
                                                       {"", 0},
                                                       // Only the first twenty characters count.
                                                       {"                   6", 6},
                                                       {"                    6", 0}};
  for (const auto& [line, mode] : cases) EXPECT_EQ(spar_clearance_mode_of(line), mode) << line;
}

TEST_F(SparDialogTest, CalculateWithoutAGeneratorSavesAndCloses) {
  // Starts as true so that the check fails if the script never reaches the assignment.
  bool ended_after_cancelled_save = true;
  run(id::low_angle_dome, [&](platform::Dialog& d) {
    // An empty answer stands for a cancelled file prompt. The first CALCULATE uses it up and must
    // leave the sheet open, so that the second click in the same script can save and close.
    program.host.files.queue(std::nullopt);
    d.user_click(id::calculate);
    ended_after_cancelled_save = d.ended();
    d.user_set_text(id::start_x, "12");
    file("dome.par");
    d.user_click(id::calculate);
  });
  EXPECT_FALSE(ended_after_cancelled_save);
  const auto lines = read("dome.PAR");
  // The full set of 23 lines is written even though only start_x was typed in.
  ASSERT_EQ(lines.size(), 23u);
  EXPECT_EQ(lines[0], "SPAR1");
  EXPECT_EQ(lines[1], "12");
  EXPECT_FALSE(program.wrote("Spar winding started"));
}

// A parameter file that cannot be made is said, and CALCULATE then runs no
// generator on whatever file has that name.
TEST_F(SparDialogTest, AnUnwritableFileIsSaidAndNotWound) {
  // A directory already holding the name the sheet will save to makes opening it as a file fail.
  // The name has the extension in capitals because "held.par" is changed to that before the file
  // is opened.
  std::filesystem::create_directory(program.folder / "held.PAR");
  bool ended = true;
  run(id::low_angle_end_plate, [&](platform::Dialog& d) {
    file("held.par");
    d.user_click(id::calculate);
    ended = d.ended();
    // The failed save leaves the sheet open, so the script has to close it for the options to
    // return and take their queued Cancel.
    d.user_click(id::cancel);
  });
  EXPECT_FALSE(ended);
  ASSERT_EQ(program.host.dialog_host.boxes.size(), 1u);
  EXPECT_TRUE(
      program.host.dialog_host.boxes[0].text.starts_with("Error opening .PAR file held.PAR"));
  EXPECT_FALSE(program.wrote("Spar winding started"));
}

TEST_F(SparDialogTest, BrowseFillsTheDrawingName) {
  std::string name;
  run(id::low_angle_boss, [&](platform::Dialog& d) {
    file("section.dxf");
    d.user_click(id::browse_dxf);
    name = d.text(id::dxf_name);
    d.user_click(id::cancel);
  });
  // The box receives the bare name although the prompt returned a full path. The test makes no
  // such file, so browsing does not depend on the drawing being there.
  EXPECT_EQ(name, "section.dxf");
}

}  // namespace
}  // namespace wyndra
