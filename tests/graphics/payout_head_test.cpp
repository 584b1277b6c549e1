/*
 * Checks how a payout head definition becomes cylinders and how these become two display lists.
 * read_payout_head_file fills session.graphics.gl3d.head with cylinders and a scale, and falls
 * back on a built-in head when the file cannot be used. payout_head_lists gets the head from the
 * /head argument or from a file chooser and then makes the lists. A plain rebuild keeps a head
 * already held, so a test that needs the argument read again clears the head first. The lines in
 * host.text tell how a head was come by, and they are cleared before a step whose lines are
 * counted.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gl3d_fixture.h"
#include "graphics/gl/payout_head.h"
#include "graphics/gl/scene_build.h"

namespace wyndra {
namespace {

using testing::Gl3dFixture;

// Compared with whole lines of the text window, so it has to match the message to the letter.
constexpr const char* kBuiltIn = "Using internal default payout head definition";

class PayoutHeadTest : public Gl3dFixture {
 protected:
  static std::string data(const std::string& name) {
    return std::string(WYNDRA_TEST_DATA_DIR) + "/graphics/" + name;
  }
  // Overwrites, so that a loop can put one sample after another under the same name.
  void copy_in(const std::string& from, const std::string& name) {
    std::filesystem::copy_file(data(from), folder / name,
                               std::filesystem::copy_options::overwrite_existing);
  }
  // Refers to the session's own vector, so it shows the head of the latest read.
  const std::vector<HeadCylinder>& cylinders() const {
    return session.graphics.gl3d.head.cylinders;
  }
};

HeadCylinder cylinder(double r, Vec3 a, Vec3 b, int group = 0) {
  HeadCylinder c;
  c.radius = r;
  c.end1 = a;
  c.end2 = b;
  c.turn_group = group;
  return c;
}

// The size check returns from this helper on a mismatch, so the loop cannot index past the shorter
// vector; the calling test goes on.
void expect_cylinders(const std::vector<HeadCylinder>& got, const std::vector<HeadCylinder>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(got[i].radius, want[i].radius);
    EXPECT_EQ(got[i].end1, want[i].end1);
    EXPECT_EQ(got[i].end2, want[i].end2);
    EXPECT_EQ(got[i].turn_group, want[i].turn_group);
  }
}

// The built-in STANDARD head: W 100, R1 24, L 350, R2 8, T 36, R3 100.
const std::vector<HeadCylinder> kBuiltInHead = {
    cylinder(24, {0, 24, -50}, {0, 24, 50}),  cylinder(8, {0, 24, 42}, {0, 350, 42}),
    cylinder(8, {0, 24, -42}, {0, 350, -42}), cylinder(100, {0, 350, 0}, {0, 386, 0}),
    cylinder(24, {76, 350, 0}, {76, 315, 0}),
};

// In a standard head the two R2 arms stand R2 inside half of W (50 - 8 = 42, 40 - 6 = 34) and the
// R3 disc runs from L to L + T (350 + 36 = 386). The last cylinder is 24 inside R3 in both heads
// (100 - 24 = 76, 90 - 24 = 66), also where R1 is 20, and reaches down by a tenth of L (350 - 35 =
// 315, 300 - 30 = 270).
TEST_F(PayoutHeadTest, HeadFilesGiveTheirCylinders) {
  struct Case {
    const char* file;
    std::vector<HeadCylinder> cylinders;
    double scale;
    bool built_in_message;
  } cases[] = {
      // TRN 0.5 rounds to group 1, -0.5 to -1; the last cylinder has no
      // START after it.
      {"head/custom_payhead_def.txt",
       {cylinder(5, {0, 0, -10}, {0, 0, 10}, 0), cylinder(3, {0, 20, 0}, {0, 60, 0}, 1),
        cylinder(1, {1, 2, 3}, {4, 5, 6}, -1)},
       2.0,
       false},
      // W 80, R1 20, L 300, R2 6, T 30, R3 90; the type in lower case.
      {"head/standard_payhead_def.txt",
       {cylinder(20, {0, 20, -40}, {0, 20, 40}), cylinder(6, {0, 20, 34}, {0, 300, 34}),
        cylinder(6, {0, 20, -34}, {0, 300, -34}), cylinder(90, {0, 300, 0}, {0, 330, 0}),
        cylinder(20, {66, 300, 0}, {66, 270, 0})},
       1.5,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    host.text = {};
    // Both samples are read under one name, so the kind of head can come from the file's contents
    // alone.
    copy_in(c.file, "chosen_payhead_def.txt");
    read_payout_head_file(session, "chosen_payhead_def.txt");
    expect_cylinders(cylinders(), c.cylinders);
    EXPECT_EQ(session.graphics.gl3d.head.scale, c.scale);
    // The full path is said once, whether the file holds a custom or a standard head.
    EXPECT_EQ(text_lines_equal_to((folder / "chosen_payhead_def.txt").string()), 1);
    EXPECT_EQ(text_lines_equal_to(kBuiltIn), c.built_in_message ? 1 : 0);
  }
}

// Every file of the bad folder gives the built-in head with its message.
TEST_F(PayoutHeadTest, BadHeadFilesGiveTheBuiltInHead) {
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(data("bad_head"))) {
    const std::string name = entry.path().filename().string();
    SCOPED_TRACE(name);
    host.text = {};
    copy_in("bad_head/" + name, name);
    read_payout_head_file(session, name);
    expect_cylinders(cylinders(), kBuiltInHead);
    EXPECT_EQ(session.graphics.gl3d.head.scale, 1.0);
    EXPECT_EQ(text_lines_equal_to(kBuiltIn), 1);
    // The sample's name decides which message is expected, so a new sample with an unreadable
    // number needs not_a_number in its name, and others must not have it.
    const bool bad_number = name.find("not_a_number") != std::string::npos;
    EXPECT_EQ(text_lines_equal_to("Head read error"), bad_number ? 1 : 0);
    ++files;
  }
  // Without this the test would pass on an empty folder, having checked nothing.
  EXPECT_GE(files, 6);
}

TEST_F(PayoutHeadTest, ACustomHeadGrowsPastTwentyCylinders) {
  std::string text = "$PAYHEAD-DEF-TYPE=CUSTOM\n";
  for (int i = 1; i <= 45; ++i) {
    // START separates cylinders, so the first has none before it and 45 cylinders take 44 of them.
    if (i > 1) text += "$PAYHEAD-DEF-START=\n";
    text += "$PAYHEAD-DEF-R1=" + std::to_string(i) + "\n$PAYHEAD-DEF-P1X=0\n$PAYHEAD-DEF-P1Y=0\n" +
            "$PAYHEAD-DEF-P1Z=0\n$PAYHEAD-DEF-P2X=1\n$PAYHEAD-DEF-P2Y=1\n$PAYHEAD-DEF-P2Z=1\n" +
            "$PAYHEAD-DEF-TRN=1\n";
  }
  write("big_payhead_def.txt", text);
  read_payout_head_file(session, "big_payhead_def.txt");
  ASSERT_EQ(cylinders().size(), 45u);
  // Each radius is the cylinder's own number, so 45 at the end shows that the last one was stored
  // in its place.
  EXPECT_EQ(cylinders().back().radius, 45);
  EXPECT_EQ(session.graphics.gl3d.head.scale, 1.0);  // no SCALE line
}

TEST_F(PayoutHeadTest, TheHeadSwitchNamesTheFileAndAMissingOneGivesTheBuiltInHead) {
  // The cylinder count tells the heads apart: 5 for the built-in one, 3 for the custom file. The
  // name with ../ is refused before an attempt to open it, so no "failed to open" is said.
  struct Case {
    std::vector<std::string> arguments;
    std::vector<std::string> said;
    std::size_t cylinders;
  } cases[] = {
      {{"wyndra", "/head"}, {kBuiltIn}, 5},
      {{"wyndra", "/head", "custom_payhead_def.txt"},
       {(folder / "custom_payhead_def.txt").string()},
       3},
      {{"wyndra", "/head", "missing_payhead_def.txt"},
       {(folder / "missing_payhead_def.txt").string(), "failed to open", kBuiltIn},
       5},
      {{"wyndra", "/head", "../custom_payhead_def.txt"},
       {"Payout head file name is not a bare name: ../custom_payhead_def.txt", kBuiltIn},
       5},
  };
  copy_in("head/custom_payhead_def.txt", "custom_payhead_def.txt");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.back());
    host.text = {};
    // Without this the head of the previous case would be kept and the new arguments not read.
    session.graphics.gl3d.head = {};
    session.program.arguments = c.arguments;
    advanced_graphics_build(session, 1);  // opens the window
    payout_head_lists(session);
    std::vector<std::string> said;
    // The graphics window reports its driver and version here too, which differ between machines;
    // what remains is compared in order.
    for (const std::string& line : host.text.lines())
      if (!line.starts_with("OpenGL") && !line.starts_with("Mesa") &&
          !line.starts_with("llvmpipe") && !line.starts_with("4.") &&
          !line.starts_with("Graphics Window"))
        said.push_back(line);
    EXPECT_EQ(said, c.said);
    EXPECT_EQ(cylinders().size(), c.cylinders);
  }
  // A rebuild keeps the head without reading the file again.
  std::filesystem::remove(folder / "custom_payhead_def.txt");
  // The file is gone by now, so the first call falls back on the built-in head. A second read
  // would repeat the messages, and silence therefore shows that the held head was used.
  session.program.arguments = {"wyndra", "/head", "custom_payhead_def.txt"};
  session.graphics.gl3d.head = {};
  payout_head_lists(session);
  host.text = {};
  payout_head_lists(session);
  EXPECT_TRUE(host.text.lines().empty());
}

// The two lists: turn group 0 in "Payout Head0", group 1 in "Payout Head1",
// each length times the scale; other groups in neither.
TEST_F(PayoutHeadTest, TheListsHoldTheirTurnGroupsScaled) {
  copy_in("head/custom_payhead_def.txt", "custom_payhead_def.txt");
  session.program.arguments = {"wyndra", "/head", "custom_payhead_def.txt"};
  advanced_graphics_build(session, 1);
  payout_head_lists(session);
  EXPECT_EQ(registry_names(), (std::vector<std::string>{"Payout Head0", "Payout Head1"}));
  for (const char* name : {"Payout Head0", "Payout Head1"}) {
    // Making the lists does not show them, nor set them to rotate.
    EXPECT_EQ(entry(name).shown, 0);
    EXPECT_EQ(entry(name).rotates, 0);
  }
  // Scale 2: group 0 is the cylinder of radius 10 from z -20 to 20.
  const auto head0 = extent(list_vertices(entry("Payout Head0").list));
  // The first index of an extent picks the minimum or the maximum, the second the axis.
  EXPECT_NEAR(head0[0][2], -20, 1e-3);
  EXPECT_NEAR(head0[1][2], 20, 1e-3);
  EXPECT_NEAR(head0[1][0], 10, 1e-3);
  // Group 1: radius 6 from y 40 to 120.
  const auto head1 = extent(list_vertices(entry("Payout Head1").list));
  // The cylinder of group -1 would run from about y 4 to 10 once scaled, so drawing it in this
  // list would break the minimum of 40.
  EXPECT_NEAR(head1[0][1], 40, 1e-3);
  EXPECT_NEAR(head1[1][1], 120, 1e-3);
  EXPECT_NEAR(head1[1][2], 6, 1e-3);
}

TEST_F(PayoutHeadTest, ChoosingAHeadAsksItsScaleMultiplier) {
  copy_in("head/standard_payhead_def.txt", "standard_payhead_def.txt");
  advanced_graphics_build(session, 1);
  payout_head_lists(session);  // the built-in head first
  for (bool inch : {false, true}) {
    SCOPED_TRACE(inch ? "inch" : "mm");
    session.program.inch_units = inch;
    // The chooser takes this path, and the queued dialogue then answers the question for the
    // multiplier.
    host.files.queue((folder / "standard_payhead_def.txt").string());
    std::string proposed;
    // Notes the proposed text before OK is clicked, so the value is accepted unchanged.
    host.dialog_host.queue([&](platform::Dialog& d) {
      proposed = d.text(d.controls()[0].id);
      d.user_click(platform::id_ok);
    });
    // With the 0 a file is asked for although a head is already held, unlike the plain call above.
    payout_head_lists(session, 0);
    // Stops the test before back() is called on an empty list.
    ASSERT_FALSE(host.files.requests.empty());
    EXPECT_TRUE(
        host.files.requests.back().filters.front().patterns.starts_with("*payhead_def.txt"));
    // The proposed multiplier taken as it stands: 1.5 times it.
    const double multiplier = inch ? 1 / 25.4 : 1.0;
    // 1 / 25.4 is 0.03937008 when rounded; looking for its digits alone leaves the number's format
    // open.
    EXPECT_NE(proposed.find(inch ? "3937008" : "1.0"), std::string::npos) << proposed;
    // The file's scale is 1.5, so millimetres give 1.5 and inches about 0.059055. The tolerance
    // covers the rounding of the proposed text.
    EXPECT_NEAR(session.graphics.gl3d.head.scale, 1.5 * multiplier, 1e-6);
    EXPECT_EQ(cylinders().size(), 5u);
  }
  // A cancelled chooser gives the built-in head.
  host.text = {};
  // No file is queued this time. The standard head held from the loop is replaced, not kept.
  payout_head_lists(session, 0);
  expect_cylinders(cylinders(), kBuiltInHead);
  EXPECT_EQ(text_lines_equal_to(kBuiltIn), 1);
}

}  // namespace
}  // namespace wyndra
