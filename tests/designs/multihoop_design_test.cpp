/*
 * Exercises the multi-hoop design at two levels: through its menu commands, with the dialog,
 * questions and result files, and through the routine that reads and writes its parameter files. A
 * menu test first queues the dialog handler, the answers and the file names, then issues the
 * command, which uses them up while it runs. Queueing must therefore come first, and anything a
 * handler captures is ready once on_command returns. The file tests skip the dialog and look
 * straight at the values left in the session. Both levels rely on the same record order in the
 * parameter file.
 */
#include "designs/axisymmetric/multihoop_design.h"
#include "../support/choice_buttons.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "../support/numbers.h"
#include "../support/started_program.h"
#include "../support/text_lines.h"
#include "design_bench.h"

namespace wyndra {
namespace {

using testing::text_lines;

using testing::DesignBench;
using testing::PayoutFile;
using testing::ScratchFolder;
using testing::StartedProgram;
namespace id = multihoop_id;

// Both commands run the same dialog. 311 also enables the pipe placement and captions the
// clearance box as a free fibre length.
constexpr int kMultiHoopMenu = 306;
constexpr int kElbowHoopMenu = 311;

// Gives each test its own started program and scratch folder, so files and queued answers never
// carry over from one test to the next.
class MultihoopMenuTest : public ::testing::Test {
 protected:
  // The scratch folder becomes the working directory because the program names its results without
  // a path, as in "mh.PAY". The output is cleared so that later wrote() checks are not met by
  // start-up text.
  MultihoopMenuTest() {
    std::filesystem::current_path(program.folder.path());
    program.clear_output();
  }
  // Only queues the click. Calls must follow the order in which the program will ask.
  void answer(int button) {
    program.host.dialog_host.queue([button](platform::Dialog& d) { d.user_click(button); });
  }
  // Queues the path the file prompt will return. Saving turns the extension to capitals, so a test
  // that saves as mh.par reads mh.PAR back.
  void save_as(const std::string& name) {
    program.host.files.queue((program.folder / name).string());
  }
  // The cylinder and band of the dialog, and the positions of page 1.
  static void type_design(platform::Dialog& d, const std::vector<std::string>& positions,
                          const std::vector<std::string>& dwells) {
    d.user_set_text(id::radius, "50");
    d.user_set_text(id::clearance, "100");
    d.user_set_text(id::band_width, "10");
    d.user_set_text(id::count, std::to_string(positions.size()));
    // The rows of the new count show after a change of page.
    d.user_click(id::page_down);
    d.user_click(id::page_up);
    // Row r + 1 of page 1 holds hoop r, so this serves at most the ten rows of one page. dwells
    // needs an entry for each position.
    for (std::size_t r = 0; r < positions.size(); ++r) {
      d.user_set_text(multihoop_position_box(static_cast<int>(r) + 1), positions[r]);
      d.user_set_text(multihoop_dwell_box(static_cast<int>(r) + 1), dwells[r]);
    }
  }
  std::string read(const std::string& name) const {
    return ScratchFolder::read(program.folder / name);
  }

  StartedProgram program;
};

// Follows one design from typed values to its three files: the parameter file, the mandrel and the
// payout, all named after the name given when saving.
TEST_F(MultihoopMenuTest, DialogToParameterFileMandrelAndPayout) {
  std::map<int, std::string> opened;
  std::string clearance_label;
  program.host.dialog_host.queue([&](platform::Dialog& d) {
    // Read before anything is typed, so these are the values the dialog opens with.
    for (int box : {id::radius, id::point_spacing, id::direction, id::count})
      opened[box] = d.text(box);
    clearance_label = d.at(id::clearance_label).caption;
    EXPECT_FALSE(d.at(id::first_pipe_label).enabled);
    type_design(d, {"0", "200", "400"}, {"90", "0", "180"});
    d.user_click(id::calculate);
  });
  answer(testing::kYesButton);  // "Save Multi-Hoop Data?"
  save_as("mh.par");
  program.procedure.on_command(kMultiHoopMenu);

  EXPECT_TRUE(program.host.dialog_host.faults.empty());
  EXPECT_EQ(
      opened,
      (std::map<int, std::string>{
          {id::radius, ""}, {id::point_spacing, "12.00"}, {id::direction, "1"}, {id::count, ""}}));
  EXPECT_EQ(clearance_label, "Clearance Radius");
  const auto par = text_lines(read("mh.PAR"));
  // Seven leading records (tag, radius, clearance, band width, point spacing, direction, count),
  // then a position and a dwell for each hoop: 7 + 2 * 3 = 13.
  ASSERT_EQ(par.size(), 7u + 2 * 3);
  // The tag is written padded with blanks to seven characters.
  EXPECT_EQ(par[0], "MHOOP  ");
  const PayoutFile pay = PayoutFile::read(program.folder / "mh.PAY");
  EXPECT_EQ(pay.type, 30);
  EXPECT_EQ(pay.stated_count, static_cast<long long>(pay.fibre.size()));
  // The fibre starts at the first hoop position and ends at the last, 0 and 400 as typed.
  EXPECT_NEAR(pay.fibre.front().x, 0, 1e-6);
  EXPECT_NEAR(pay.fibre.back().x, 400, 1e-3);
  EXPECT_TRUE(read("mh.MND").starts_with("XRDATA"));
  // The result is opened as every design's payout is.
  EXPECT_EQ(program.session.program.payout_file_name, "mh.PAY");
  EXPECT_TRUE(program.wrote("Now NC Post-Process from main menu"));
}

// There are ten pages of ten rows, and paging wraps at both ends. Page 10 starts at hoop 9 * 10 +
// 1 = 91.
TEST_F(MultihoopMenuTest, PagesWrapAroundAndKeepWhatWasTyped) {
  std::vector<std::string> seen;
  program.host.dialog_host.queue([&](platform::Dialog& d) {
    d.user_set_text(id::count, "25");
    d.user_click(id::page_up);  // from page 1 to page 10
    // Hoop 91 lies beyond the count of 25, so its number shows but its position is blank.
    seen.push_back(d.text(multihoop_number_box(1)) + "|" + d.text(multihoop_position_box(1)));
    d.user_click(id::page_down);  // back to page 1
    d.user_set_text(multihoop_position_box(1), "7");
    d.user_click(id::page_down);
    // Page 2: row 10 is hoop 20 and row 5 is hoop 15. Hoop 15 is within the count of 25, so its
    // untyped position shows as 0.000 and not as a blank.
    seen.push_back(d.text(multihoop_number_box(10)) + "|" + d.text(multihoop_position_box(5)));
    d.user_click(id::page_up);
    seen.push_back(d.text(multihoop_number_box(1)) + "|" + d.text(multihoop_position_box(1)));
    d.user_set_text(id::count, "150");
    // The change of page is what makes the dialog take up the typed count and cut 150 to 100.
    d.user_click(id::page_down);
    seen.push_back(d.text(id::count));
    d.user_click(id::cancel);
  });
  answer(testing::kNoButton);
  program.procedure.on_command(kMultiHoopMenu);
  EXPECT_EQ(seen, (std::vector<std::string>{"091| ", "020|0.000", "001|7.000", "100"}));
  EXPECT_TRUE(program.host.dialog_host.faults.empty());
  EXPECT_FALSE(std::filesystem::exists(program.folder / "mh.PAY"));
  // A count beyond the ten pages is cut to them.
  ASSERT_FALSE(program.host.dialog_host.boxes.empty());
  EXPECT_EQ(program.host.dialog_host.boxes.back().text, "Only first 100 points used");
}

TEST_F(MultihoopMenuTest, ElbowHoopOnAPipeSavesItsPlacement) {
  std::string clearance_label;
  program.host.dialog_host.queue([&](platform::Dialog& d) {
    clearance_label = d.at(id::clearance_label).caption;
    EXPECT_TRUE(d.at(id::first_pipe_label).enabled);
    type_design(d, {"-100", "100"}, {"90", "90"});
    // Replaces the 100 that type_design entered, so it has to come after that call. In this
    // variant the box holds the free fibre length, which the payout must then show at its points.
    d.user_set_text(id::clearance, "80");
    d.user_set_text(id::datum_x, "5");
    d.user_set_text(id::rotation_x, "30");
    d.user_click(id::calculate);
  });
  answer(testing::kYesButton);
  save_as("eh.par");
  program.procedure.on_command(kElbowHoopMenu);

  EXPECT_EQ(clearance_label, "Enter free fibre length");
  const auto par = text_lines(read("eh.PAR"));
  // The elbow variant puts six placement records between the count and the hoops: 7 + 6 = 13
  // before the two pairs.
  ASSERT_EQ(par.size(), 13u + 2 * 2);
  EXPECT_EQ(par[0], "EMHOOP ");
  // Records 7 to 9 are the datum and 10 to 12 the rotation, so the X values stand at 7 and 10.
  EXPECT_EQ(testing::read_double(par[7]), 5);
  EXPECT_EQ(testing::read_double(par[10]), 30);
  EXPECT_TRUE(read("eh.MND").starts_with("SECTIONS\n   1\n   6\n  20\n"));
  const PayoutFile pay = PayoutFile::read(program.folder / "eh.PAY");
  EXPECT_EQ(pay.type, 43);
  for (double length : pay.free_length) EXPECT_NEAR(length, 80, 1e-3);
  // The file opens again into the dialog with everything it holds.
  std::map<int, std::string> shown;
  program.host.dialog_host.queue([&](platform::Dialog& d) {
    d.user_click(id::open);
    for (int box : {id::radius, id::clearance, id::count, id::datum_x, id::rotation_x,
                    multihoop_position_box(2), multihoop_dwell_box(2)})
      shown[box] = d.text(box);
    d.user_click(id::cancel);
  });
  program.host.files.queue((program.folder / "eh.PAR").string());
  answer(testing::kNoButton);
  program.procedure.on_command(kElbowHoopMenu);
  // Lengths and angles come back with three decimals, the count as a plain integer.
  EXPECT_EQ(shown, (std::map<int, std::string>{{id::radius, "50.000"},
                                               {id::clearance, "80.000"},
                                               {id::count, "2"},
                                               {id::datum_x, "5.000"},
                                               {id::rotation_x, "30.000"},
                                               {multihoop_position_box(2), "100.000"},
                                               {multihoop_dwell_box(2), "90.000"}}));
}

TEST_F(MultihoopMenuTest, NothingIsWoundWithoutANameOrARadius) {
  // Not saved: the design has no name, winds nothing, and says why.
  program.host.dialog_host.queue([](platform::Dialog& d) {
    type_design(d, {"0"}, {"90"});
    d.user_click(id::calculate);
  });
  answer(testing::kNoButton);
  program.procedure.on_command(kMultiHoopMenu);
  // The save question is a dialog with buttons and does not count among the boxes, so the refusal
  // is the only one.
  ASSERT_EQ(program.host.dialog_host.boxes.size(), 1u);
  EXPECT_EQ(program.host.dialog_host.boxes[0].text, "No parametric file name loaded");
  // Saved with no radius: message 39, and the parameter file the run saved
  // goes with it.
  program.host.dialog_host.queue([](platform::Dialog& d) {
    type_design(d, {"0"}, {"90"});
    // Must follow type_design, which has just entered a radius of 50.
    d.user_set_text(id::radius, "0");
    d.user_click(id::calculate);
  });
  answer(testing::kYesButton);
  save_as("flat.par");
  program.procedure.on_command(kMultiHoopMenu);
  // This refusal goes to the program's output, not to a message box.
  EXPECT_TRUE(program.wrote("Invalid RAD Value - Cylinder Radius must be at least 0.001"));
  EXPECT_FALSE(std::filesystem::exists(program.folder / "flat.PAY"));
  EXPECT_FALSE(std::filesystem::exists(program.folder / "flat.PAR"));
}

// A file's values go through the dialog's boxes as the file gave them: a
// radius of 0.0005 is refused, not wound as the 0.001 that (F10.3) shows.
TEST_F(MultihoopMenuTest, AFilesValuesAreReadBackAsItGaveThem) {
  ScratchFolder::write(program.folder / "tiny.par",
                       "MHOOP  \n 0.0005\n 100\n 10\n 12\n 1\n 2\n 0\n 90\n 400.0004\n 90\n");
  std::map<int, std::string> shown;
  program.host.dialog_host.queue([&](platform::Dialog& d) {
    d.user_click(id::open);
    for (int box : {id::radius, id::clearance, multihoop_position_box(2)}) shown[box] = d.text(box);
    d.user_click(id::calculate);
  });
  program.host.files.queue((program.folder / "tiny.par").string());
  answer(testing::kNoButton);  // not saved again
  program.procedure.on_command(kMultiHoopMenu);
  // A value that three decimals hold exactly is shown with three, as 100.000. The other two would
  // lose digits that way, so they appear in full.
  EXPECT_EQ(shown, (std::map<int, std::string>{{id::radius, "0.0005"},
                                               {id::clearance, "100.000"},
                                               {multihoop_position_box(2), "400.0004"}}));
  EXPECT_TRUE(program.wrote("Invalid RAD Value - Cylinder Radius must be at least 0.001"));
  EXPECT_FALSE(std::filesystem::exists(program.folder / "tiny.PAY"));
  EXPECT_FALSE(std::filesystem::exists(program.folder / "tiny.MND"));
}

// A band so wide on so thin a cylinder that the hoop would hardly turn is
// refused by its field, and nothing is written: a band of 1000 on radius
// 0.001; one of 1e300 on radius 50 already as more than the band's
// single-precision field holds.
TEST_F(MultihoopMenuTest, ABandTooWideForTheRadiusIsRefusedByName) {
  // The first band fits its field but gives atan(2 pi 0.001 / 1000), about 0.00036 degrees. The
  // second never gets as far as the angle, since single precision ends near 3.4e38.
  const struct {
    const char* radius;
    const char* band;
    const char* message;
  } cases[] = {
      {"0.001", "1000",
       "Fibre Band Width: 1000.000 is too wide for a hoop on radius .001: its wind angle lies "
       "below 0.001 degrees"},
      {"50", "1e300", "Fibre Band Width too large for a single-precision field: 0.100000E+301"},
  };
  // All cases share one program, whose boxes pile up from case to case. That is why the check
  // below looks at the last box and not at their number.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.band);
    const double radius = testing::read_double(c.radius);
    const double band = testing::read_double(c.band);
    // The hoop's wind angle, atan(2 pi R / w), lies below 0.001 degrees.
    ASSERT_LT(std::atan(2 * M_PI * radius / band) * 180 / M_PI, 0.001);
    program.clear_output();
    ScratchFolder::write(program.folder / "wide.par", std::string("MHOOP  \n ") + c.radius +
                                                          "\n 100\n " + c.band +
                                                          "\n 12\n 1\n 2\n 0\n 90\n 400\n 90\n");
    program.host.dialog_host.queue([&](platform::Dialog& d) {
      d.user_click(id::open);
      d.user_click(id::calculate);
    });
    program.host.files.queue((program.folder / "wide.par").string());
    answer(testing::kNoButton);  // not saved again
    program.procedure.on_command(kMultiHoopMenu);
    ASSERT_FALSE(program.host.dialog_host.boxes.empty());
    EXPECT_EQ(program.host.dialog_host.boxes.back().text, c.message);
    EXPECT_FALSE(std::filesystem::exists(program.folder / "wide.PAY"));
    EXPECT_FALSE(std::filesystem::exists(program.folder / "wide.MND"));
  }
}

// A count typed below one is refused with its message, and the session
// goes on.
TEST_F(MultihoopMenuTest, ANegativeCountIsRefused) {
  program.host.dialog_host.queue([](platform::Dialog& d) {
    type_design(d, {"0", "200"}, {"90", "90"});
    // Typed after type_design and with no change of page, so it is Calculate that meets the -3.
    d.user_set_text(id::count, "-3");
    d.user_click(id::calculate);
  });
  answer(testing::kYesButton);
  save_as("neg.par");
  program.procedure.on_command(kMultiHoopMenu);
  ASSERT_FALSE(program.host.dialog_host.boxes.empty());
  EXPECT_EQ(program.host.dialog_host.boxes.back().text, "Error less than 1 point");
  EXPECT_FALSE(std::filesystem::exists(program.folder / "neg.PAY"));
  EXPECT_FALSE(std::filesystem::exists(program.folder / "neg.MND"));
}

// Calls the parameter-file routine directly on the bench's session, with no dialog in between.
class MultihoopFileTest : public DesignBench {
 protected:
  // Writes the text to the scratch folder and reads it as a design. A second argument of 0 reads
  // and 1 writes; the result is 0 on success and -1 on refusal.
  int open(const std::string& name, const std::string& text) {
    ScratchFolder::write(folder / name, text);
    host.files.queue(path_of(name));
    return mhoop_par_file(session, 0);
  }
  // A reference to the live session data, so assigning through it changes what the next write puts
  // out.
  MultihoopData& hoop() { return session.designs.multihoop; }
};

// Builds a parameter file with hoops at 0, 10, 20 and so on, all with dwell 0. The variant's own
// records go in extra, between the count and the first hoop, and each must end its own line.
std::string hoop_file(const std::string& tag, int count, const std::string& extra = "") {
  std::string text = tag + "\n 50\n 100\n 10\n 12\n 1\n " + std::to_string(count) + "\n" + extra;
  for (int k = 0; k < count; ++k) text += " " + std::to_string(10 * k) + "\n 0\n";
  return text;
}

TEST_F(MultihoopFileTest, TheTagGivesTheVariantAndItsRecords) {
  // The tag is accepted in lower case and without its padding.
  ASSERT_EQ(open("lower.par", hoop_file("mhoop", 2)), 0);
  EXPECT_EQ(hoop().hoop_variant, 30);
  EXPECT_EQ(hoop().hoop_design_name, "lower.par");
  ASSERT_EQ(open("named.par", hoop_file("MHOOP2 ", 3, "vessel.MND\n")), 0);
  EXPECT_EQ(hoop().hoop_variant, 46);
  EXPECT_EQ(hoop().hoop_mandrel_name, "vessel.MND");
  EXPECT_EQ(hoop().hoop_positions[2], 20);
  // The six extra records fill the datum and then the rotation, so the last rotation is 6.
  ASSERT_EQ(open("elbow.par", hoop_file("EMHOOP ", 1, " 1\n 2\n 3\n 4\n 5\n 6\n")), 0);
  EXPECT_EQ(hoop().hoop_variant, 43);
  EXPECT_EQ(hoop().pipe_rotation[2], 6);

  // Written back under the same tag, each with its own records.
  for (const auto& [variant, header] :
       std::vector<std::pair<int, std::size_t>>{{30, 7}, {43, 13}, {46, 8}}) {
    // The header sizes are the seven common records, six more for the pipe placement, or one more
    // for the mandrel name. The single hoop adds two lines.
    hoop().hoop_variant = variant;
    hoop().position_count = 1;
    host.files.queue(path_of("out.par"));
    ASSERT_EQ(mhoop_par_file(session, 1), 0);
    EXPECT_EQ(text_lines(ScratchFolder::read(folder / "out.PAR")).size(), header + 2);
    // The session takes the name as written, with the extension in capitals, not as it was queued.
    EXPECT_EQ(hoop().hoop_design_name, "out.PAR");
  }
}

// Too many hoops is only a warning: the read succeeds with the first hundred. A count below one
// refuses the file.
TEST_F(MultihoopFileTest, CountsAreHeldToOneToAHundred) {
  EXPECT_EQ(open("many.par", hoop_file("MHOOP  ", 120)), 0);
  EXPECT_EQ(hoop().position_count, 100);
  // The hundredth hoop, at 10 * 99.
  EXPECT_EQ(hoop().hoop_positions[99], 990);
  EXPECT_EQ(hoop().hoop_positions[100], 0);  // the rest is not read
  EXPECT_EQ(host.dialog_host.boxes.back().text, "Only first 100 points used");
  EXPECT_EQ(open("none.par", hoop_file("MHOOP  ", 0)), -1);
  EXPECT_EQ(host.dialog_host.boxes.back().text, "Point count is less than 1");
  // Besides returning -1, the refusal leaves this flag set in the session.
  EXPECT_EQ(session.designs.formwiz.batch_error_flag, 1);
}

}  // namespace
}  // namespace wyndra
