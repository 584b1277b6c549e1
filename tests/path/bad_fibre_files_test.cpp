/*
 * Feeds damaged fibre path files to read_fib_file and checks how each read fails: the status, the
 * message boxes shown and what is left in the payout store. A table pairs each file name with its
 * expected boxes, and one parameterised test runs once per entry on copies placed in the fixture's
 * folder. A further test compares the table with the data folder, so that a new bad file cannot go
 * without a case. The last test reads two oversized files in one session and checks what the store
 * keeps after each.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "path/fibre_path_file.h"
#include "path_test_support.h"

namespace wyndra {
namespace {

using testing::path_data;
using testing::PathFixture;

// What a bad file must show: a catalogue message by number, or the read
// error text.
struct Shown {
  // 0 means that text holds the expected wording, so an entry with no number must give a text: a
  // null one would go into std::string.
  int message = 0;
  const char* text = nullptr;
};

struct BadFile {
  const char* name;
  // In the order shown. An empty list still demands a failed read, but with no box.
  std::vector<Shown> boxes;
};

// googletest finds this by argument-dependent lookup and names the file in a failure instead of
// dumping the struct's bytes.
void PrintTo(const BadFile& bad, std::ostream* out) {
  *out << bad.name;
}

const BadFile kBadFiles[] = {
    {"empty.fib", {{0, "Error reading path line 1"}}},
    {"letters_in_type.fib", {{0, "Error reading path line 1"}}},
    {"no_mandrel_line.fib", {{0, "Error reading path line 2"}}},
    {"old_format_type_16.fib", {{21}}},
    {"mandrel_name_with_separator.fib", {{53}}},
    {"mandrel_name_blank.fib", {{53}}},
    {"missing_mandrel.fib", {}},  // the mandrel reader reports it
    {"axisymmetric_count_zero.fib", {{0, "Error reading path line 3"}}},
    // No count per revolution: the one asked for is not given (the prompt
    // cancelled), and the points' elements were never made.
    {"elements_per_rev_zero.fib",
     {{0, "No elements per revolution chosen for mandrel cyl.mnd: the fibre path is not read"}}},
    {"letters_in_axisymmetric_count.fib", {{0, "Error reading path line 3"}}},
    {"mesh_count_zero.fib", {{0, "Error reading path line 5"}}},
    {"first_point_short.fib", {{0, "Error reading path line 6"}}},
    {"letters_in_point.fib", {{0, "Error reading path line 7"}}},
    {"nan_coordinate.fib", {{0, "Error reading path line 7"}}},
    {"element_above_element_count.fib", {{0, "Error reading path line 7"}}},
    {"element_below_minus_element_count.fib", {{0, "Error reading path line 8"}}},
    {"truncated.fib", {{0, "Error reading path line 8"}}},
    // Its second point takes ten numbers over two lines; the third finds
    // the end of the file.
    {"first_point_with_normals_then_seven.fib", {{0, "Error reading path line 9"}}},
    {"too_many_paths_201.fib", {{22}}},
    {"too_many_points.fib", {{23}}},
};

class BadFibreFilesTest : public PathFixture, public ::testing::WithParamInterface<BadFile> {};

TEST_P(BadFibreFilesTest, GivesItsMessageAndFails) {
  const BadFile& bad = GetParam();
  // The copy drops the "bad/" part: bad/empty.fib lands as empty.fib, beside the two mandrels.
  for (const std::string& name :
       {std::string("bad/") + bad.name, std::string("cyl.mnd"), std::string("tube.mnd")})
    std::filesystem::copy_file(path_data(name), folder / std::filesystem::path(name).filename(),
                               std::filesystem::copy_options::overwrite_existing);
  session.program.fibre_file_name = bad.name;
  // Starts at 0, so the -1 expected below can only come from the read.
  int status = 0;
  read_fib_file(session, 0, status);
  EXPECT_EQ(status, -1);
  const std::vector<std::string> boxes = box_texts();
  // Must stop the test on a mismatch, as the loop indexes both lists by the same i.
  ASSERT_EQ(boxes.size(), bad.boxes.size()) << (boxes.empty() ? "" : boxes.back());
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    const Shown& expected = bad.boxes[i];
    EXPECT_EQ(boxes[i], expected.message != 0 ? get_message_utf8(session, expected.message)
                                              : std::string(expected.text));
  }
  // Whatever was read fits the store.
  const PayoutState& path = session.payout;
  EXPECT_LE(path.path_count, kCircuitCapacity);
  // Circuits count from 1. One with first 5 and count 3 ends at point 7, which must not pass the
  // capacity.
  for (int k = 1; k <= path.path_count; ++k) {
    const CircuitRecord& c = path.circuit_table[static_cast<std::size_t>(k)];
    EXPECT_LE(c.first + c.count - 1, kPathCapacity);
  }
}

// The file name as a test name: "empty_fib".
std::string case_name(const ::testing::TestParamInfo<BadFile>& bad) {
  std::string name = bad.param.name;
  // googletest allows only letters, digits and underscores in a parameter's name, so the dot has
  // to go.
  for (char& c : name)
    if (c == '.') c = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Folder, BadFibreFilesTest, ::testing::ValuesIn(kBadFiles), case_name);

TEST(BadFibreFolder, EveryFileThereHasItsCase) {
  std::set<std::string> listed;
  for (const auto& bad : kBadFiles) listed.insert(bad.name);
  // Checks one direction only; a listed file that is absent makes copy_file throw in its own case.
  for (const auto& entry : std::filesystem::directory_iterator(path_data("bad")))
    EXPECT_TRUE(listed.count(entry.path().filename().string())) << entry.path();
}

class FibreStoreLimitsTest : public PathFixture {};

TEST_F(FibreStoreLimitsTest, PathsBeforeTheOneThatDoesNotFitStay) {
  for (const std::string name : {"bad/too_many_paths_201.fib", "tube.mnd"})
    std::filesystem::copy_file(path_data(name), folder / std::filesystem::path(name).filename());
  session.program.fibre_file_name = "too_many_paths_201.fib";
  int status = 0;
  read_fib_file(session, 0, status);
  EXPECT_EQ(session.payout.path_count, kCircuitCapacity);
  // The last circuit that fits, at index kCircuitCapacity because they count from 1, still has
  // both its points.
  EXPECT_EQ(session.payout.circuit_table[kCircuitCapacity].count, 2);
  EXPECT_EQ(host.sys.beeps.size(), 1u);

  std::filesystem::copy_file(path_data("bad/too_many_points.fib"), folder / "too_many_points.fib");
  session.program.fibre_file_name = "too_many_points.fib";
  read_fib_file(session, 0, status);
  // The same session still held the first file's circuits, so 0 shows that the second read dropped
  // them and kept none of its own.
  EXPECT_EQ(session.payout.path_count, 0);
  EXPECT_EQ(log_count(" TOO MANY FIBRE POINTS IN FILE"), 1);
  EXPECT_EQ(log_count("200001   POINTS"), 1);
  EXPECT_EQ(log_count("200000  ALLOWED"), 1);
}

}  // namespace
}  // namespace wyndra
