/*
 * Loads each damaged or odd material file of the "bad" data folder and checks the status, the
 * number of materials, the message boxes and the unit setting that result. The table kBadFiles
 * holds one row of expectations per file, and the parameterised test runs once for each row. A
 * separate test compares the table with the folder itself, so the two must be changed together.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "analysis/material_table.h"
#include "analysis/material_text.h"
#include "material_bench.h"

namespace wyndra {
namespace {

using testing::MaterialBench;

constexpr const char* kNoWorkbook =
    " Unable to get WORKBOOK object; ensure that the file path is correct";

// One row of expectations. The last two members have defaults, so a row may stop after its boxes.
struct BadFile {
  const char* name;
  // What load() must return: 0 even when a CSV file yields no material, -1 when a workbook or its
  // sheet cannot be opened.
  int status;
  // Number of materials expected in the table; -1 leaves it unchecked, for files where only the
  // status and the table's bounds matter.
  int count;
  std::vector<std::string> boxes;  // each box's text as it starts
  // Name of the first material, compared without trailing blanks; null skips the check.
  const char* first_name = nullptr;
  bool inch = false;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of BadFile;
// failures then show the file name instead of raw bytes.
void PrintTo(const BadFile& bad, std::ostream* out) {
  *out << bad.name;
}

const BadFile kBadFiles[] = {
    {"csv_unclosed_quote.csv", 0, 1, {}, "error"},
    {"csv_line_longer_than_512.csv", 0, 2, {}, "Long line"},
    {"csv_nul_in_name.csv", 0, 1, {}},
    {"csv_binary_garbage.csv", 0, -1, {}},
    {"csv_only_comments_and_short_rows.csv", 0, 0, {}},
    {"csv_unit_row_without_equals.csv", 0, 0, {}},
    {"csv_unit_row_in_lower_case.csv", 0, 0, {}},
    {"csv_letters_in_numbers.csv", 0, 1, {}, "E-glass"},
    {"xls_empty_file.xls", -1, 0, {kNoWorkbook, "WORKBOOK: "}},
    {"xls_plain_text.xls", -1, 0, {kNoWorkbook, "WORKBOOK: "}},
    {"xls_zip_container.xls", -1, 0, {kNoWorkbook, "WORKBOOK: "}},
    {"xls_truncated.xls", -1, 0, {kNoWorkbook, "WORKBOOK: "}},
    {"xls_damaged_sectors.xls", -1, 0, {" Unable to get WORKSHEET object", "TAB: "}},
    {"xls_damaged_cells.xls", 0, -1, {}},
    // A directory entry states a name longer than the entry: the spreadsheet
    // library would read past its own buffer, so the file never reaches it.
    {"xls_library_reads_outside_its_buffer.xls", -1, 0, {kNoWorkbook, "WORKBOOK: "}},
};

class BadMaterialFilesTest : public MaterialBench, public ::testing::WithParamInterface<BadFile> {};

// The closing bounds check also holds for an empty table: with no records and no materials both
// sides equal kMaterialSpareRecords.
TEST_P(BadMaterialFilesTest, LoadsWhatItCanAndSaysWhatItCannot) {
  const BadFile& bad = GetParam();
  const std::string name = bad.name;
  // The database name keeps the bad file's extension: "xls_truncated.xls" goes with
  // "wyndra_material_data.xls".
  use_database("bad/" + name, "wyndra_material_data" + name.substr(name.rfind('.')));
  // Set before loading, so that the check on inch_units afterwards shows what this file did to it.
  session.program.inch_units = false;
  EXPECT_EQ(load(), bad.status);
  if (bad.count >= 0) {
    EXPECT_EQ(database.material_count, bad.count);
  }
  EXPECT_EQ(session.program.inch_units, bad.inch);
  const std::vector<std::string> shown = boxes();
  // Must stop the test on a mismatch, since the loop indexes bad.boxes by the number of boxes
  // shown.
  ASSERT_EQ(shown.size(), bad.boxes.size());
  for (std::size_t i = 0; i < shown.size(); ++i)
    EXPECT_TRUE(shown[i].starts_with(bad.boxes[i])) << shown[i];
  if (bad.first_name) {
    // Records count from 1, and record(1) is dereferenced next, so an empty table has to end the
    // test here.
    ASSERT_GE(database.material_count, 1);
    EXPECT_EQ(without_trailing_blanks(database.record(1)->name()), bad.first_name);
  }
  // Whatever was loaded lies within the table.
  EXPECT_LE(static_cast<std::size_t>(database.material_count) + kMaterialSpareRecords,
            std::max<std::size_t>(database.table.size(), kMaterialSpareRecords));
}

INSTANTIATE_TEST_SUITE_P(Folder, BadMaterialFilesTest, ::testing::ValuesIn(kBadFiles));

// Every file of the folder has its case, so a new one cannot go untested.
TEST(BadMaterialFiles, EveryFileOfTheFolderHasItsCase) {
  std::set<std::string> listed;
  for (const BadFile& bad : kBadFiles) listed.insert(bad.name);
  std::set<std::string> present;
  for (const auto& entry : std::filesystem::directory_iterator(testing::analysis_data("bad")))
    present.insert(entry.path().filename().string());
  // Equality works both ways: a file without a row fails, and so does a row whose file is gone.
  EXPECT_EQ(present, listed);
}

}  // namespace
}  // namespace wyndra
