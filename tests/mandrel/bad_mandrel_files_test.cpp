/*
 * Reads damaged or odd mandrel files and checks the message boxes they bring up, in order, the
 * status returned, and that the counts left in the session still fit the tables. The cases are
 * rows of kBadFiles; the parameterised test copies one file, reads it and compares. A separate
 * test walks the folder, so a file added there without a row fails.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "mandrel_test_support.h"

namespace wyndra {
namespace {

using testing::MandrelFixture;

// What a bad file must show, in order: catalogue messages by number, or a
// text built by the reader (given as it starts).
struct Shown {
  // 0 means that text is compared instead, so a row has to give one of the two.
  int message = 0;
  const char* text = nullptr;
};

struct BadFile {
  const char* name;
  std::vector<Shown> boxes;
  // -1 is a failed read; rows that expect the read to go through give 0.
  int status = -1;
};

// GoogleTest finds this by argument type, so it must stay in the namespace of BadFile; without it
// a failure prints the struct's raw bytes.
void PrintTo(const BadFile& bad, std::ostream* out) {
  *out << bad.name;
}

// For rows that leave the line number open: texts are compared by their start only.
const char* const kLine = "Error reading mandrel line number:";

const BadFile kBadFiles[] = {
    {"empty.mnd", {{55}}},
    {"unknown_header.mnd", {{701}}},
    {"dxf_header.mnd", {{120}}},
    {"xr_truncated.mnd", {{0, "Error reading mandrel line number:     7"}}},
    {"xr_too_many_points.mnd", {{68}, {0, "Error reading mandrel line number:     3"}}},
    {"xr_negative_points.mnd", {{3}, {0, kLine}}},
    {"xr_letters_in_number.mnd", {{0, "Error reading mandrel line number:     5"}}},
    {"xr_too_many_envelope_points.mnd", {{69}, {0, "Error reading mandrel line number:     6"}}},
    {"xr_negative_envelope_count.mnd", {{70}, {0, kLine}}},
    // Refused expansion: the rows are kept as they stand and the read goes on.
    {"xr_extra_points_overflow.mnd",
     {{0, "Max Data points  127. No. after expansion is    203"}},
     0},
    {"xr_single_row.mnd", {{3}}},
    {"section_three_ducts.mnd", {{123}}},
    {"section_negative_sections.mnd", {{123}}},
    {"section_too_many_bands.mnd", {{119}, {123}}},
    {"section_truncated.mnd", {{123}}},
    {"spine_too_many_points.mnd", {{55}}},
    {"spine_negative_count.mnd", {{55}}},
    {"spine_repeated_point.mnd", {{55}}},
    {"spine_letters_in_number.mnd", {{55}}},
    {"spine_single_point.mnd", {{55}}},
    {"fetxt_element_node_out_of_range.mnd", {{125}}},
    {"fetxt_node_number_zero.mnd", {{125}}},
    {"fetxt_node_number_repeated.mnd", {{125}}},
    {"fetxt_letter_in_element.mnd", {{125}}},
    {"fetxt_sign_after_digits.mnd", {{125}}},
    {"fetxt_one_node_element.mnd", {{121}, {125}}},
    {"fetxt_beam_number_too_large.mnd", {{119}, {125}}},
    {"fetxt_beam_number_negative.mnd", {{125}}},
    {"fetxt_negative_node_count.mnd", {{125}}},
    {"fetxt_truncated.mnd", {{125}}},
    {"fetxt_property_without_beam.mnd", {{125}}},
    {"fetxt_empty_element_line.mnd", {{125}}},
    {"morva_letters_in_counts.fle", {{125}}},
    // Read, with storage for its one node rather than ten million.
    {"fetxt_node_number_far_beyond_count.mnd", {}, 0},
};

// MandrelFixture is already a test fixture, so only the parameter interface is added;
// TestWithParam would bring in a second testing::Test base.
class BadMandrelFilesTest : public MandrelFixture, public ::testing::WithParamInterface<BadFile> {};

TEST_P(BadMandrelFilesTest, GivesItsMessageAndFails) {
  const BadFile& bad = GetParam();
  copy_fixture(std::string("bad/") + bad.name);
  session.mandrel.NOELEM = 60;
  EXPECT_EQ(read(bad.name), bad.status);
  const std::vector<std::string> boxes = box_texts();
  // Fatal on a mismatch, because the loop below indexes both lists with the same i.
  ASSERT_EQ(boxes.size(), bad.boxes.size()) << (boxes.empty() ? "" : boxes.back());
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    const Shown& expected = bad.boxes[i];
    if (expected.message != 0)
      EXPECT_EQ(boxes[i], get_message_utf8(session, expected.message)) << i;
    else
      EXPECT_TRUE(boxes[i].starts_with(expected.text)) << boxes[i];
  }
  // Whatever was read fits the tables.
  const auto& m = session.mandrel;
  // Checked after failed reads too, since a read that stops halfway may leave counts behind.
  EXPECT_LE(m.NOPNT, kProfileCapacity);
  EXPECT_LE(m.envelope_count, kProfileCapacity);
  EXPECT_LE(m.beam_count, kMaxSegments);
  EXPECT_LE(m.element_count, kMaxElements);
}

// The file name as a test name: "empty_mnd".
std::string case_name(const ::testing::TestParamInfo<BadFile>& bad) {
  // Test names may hold only letters, digits and underscores, so the dot has to go; names must
  // also stay unique after the change.
  std::string name = bad.param.name;
  for (char& c : name)
    if (c == '.') c = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Folder, BadMandrelFilesTest, ::testing::ValuesIn(kBadFiles), case_name);

TEST(BadMandrelFolder, EveryFileThereHasItsCase) {
  // Names are compared with their extension, exactly as they stand in the table.
  std::set<std::string> listed;
  for (const auto& bad : kBadFiles) listed.insert(bad.name);
  for (const auto& entry : std::filesystem::directory_iterator(testing::mandrel_data("bad")))
    EXPECT_TRUE(listed.count(entry.path().filename().string())) << entry.path();
}

}  // namespace
}  // namespace wyndra
