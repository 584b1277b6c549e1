/*
 * Checks how a material database becomes a table of typed records, first through the small text
 * helpers for CSV lines, leading words and numbers, then through whole loads from files. The load
 * tests put fixture files in the working or program folder, call select_materials and compare the
 * records, the lines written and the boxes shown. A session that holds records does not read its
 * database again, so a test that needs a second load builds a second session. Records are numbered
 * from 1, and their columns are compared at full padded width.
 */
#include "analysis/material_database.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "analysis/material_text.h"
#include "analysis/workbook.h"
#include "material_bench.h"

namespace wyndra {
namespace {

using testing::MaterialBench;
using testing::ScratchFolder;

// Cuts text that is too long and fills short text with blanks, since a stored column keeps its
// fixed width. With a length of 10, "E-glass" would gain three blanks.
std::string padded(const std::string& text, std::size_t length = kMaterialColumnLength) {
  std::string out = text.substr(0, length);
  out.resize(length, ' ');
  return out;
}

TEST(MaterialCsvLine, FieldsSplitAtCommasAndQuotes) {
  struct Case {
    const char* line;
    // Only the leading fields are listed. An empty list says that even field A must equal rest, as
    // for the quote that is never closed.
    std::vector<std::string> first;  // fields from A on
    // Null only in the row of sixteen values: its fifteen entries in first must cover every field,
    // because a comparison with null would be undefined. The value "p" thus gets no field.
    const char* rest;                // every further field
  };
  const std::string long_field(90, 'x');
  const Case cases[] = {
      {"Fibre,Glass,E-glass", {"Fibre", "Glass", "E-glass"}, "error"},
      {"\"Kevlar 49, twisted\",Aramid,x", {"Kevlar 49, twisted", "Aramid", "x"}, "error"},
      {"a,,c,", {"a", "error", "c"}, "error"},
      {"\"open, never closed,b,c", {}, "error"},
      {"\"\",b", {"error", "b"}, "error"},
      {"a,b,c,d,e,f,g,h,i,j,k,l,m,n,o,p",
       {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o"},
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const auto fields = split_material_csv_line(c.line);
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (i < c.first.size())
        EXPECT_EQ(fields[i], c.first[i]) << "field " << i;
      else
        EXPECT_EQ(fields[i], c.rest) << "field " << i;
    }
  }
  // The 90 characters of the third field come back as 80, while the short fields before it leave
  // that limit untouched.
  const auto cut = split_material_csv_line("a,b," + long_field);
  EXPECT_EQ(cut[2], std::string(80, 'x'));
}

// Case and leading blanks count, but text after the recognised start does not: "Fibres" is a fibre
// and " Fibre" is not. "Compos" is long enough for a composite, "Comp" is too short. Within a
// known kind an unrecognised second field still gets a class, as "glass" gives 4; a record of no
// known kind gets 0.
TEST(MaterialRecordKinds, LeadingCharactersGiveKindAndClass) {
  struct Case {
    const char* a;
    const char* b;
    int kind;
    int material_class;
  };
  const Case cases[] = {
      {"Fibre", "Glass", kFibre, 1},         {"Fibres", "Carbon fibre", kFibre, 2},
      {"Fibre   ", "Aramid", kFibre, 3},     {"Fibre", "glass", kFibre, 4},
      {"fibre", "Glass", kOtherMaterial, 0}, {" Fibre", "Glass", kOtherMaterial, 0},
      {"Resin", "Polyester", kResin, 1},     {"Resin", "Epoxy", kResin, 2},
      {"Resin", "Vinylester", kResin, 3},    {"Composite", "UD_Material", kComposite, 1},
      {"Compos", "UD_Mat", kComposite, 2},   {"Comp", "UD_Material", kOtherMaterial, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + "/" + c.b);
    const int kind = material_kind_of(c.a);
    EXPECT_EQ(kind, c.kind);
    // Takes the kind just computed, not the expected one, so the two functions are checked as a
    // chain.
    EXPECT_EQ(material_class_of(kind, c.b), c.material_class);
  }
}

// Fifteen significant digits at most, with trailing zeros dropped. Large and small values change
// to an exponent of at least two digits: 72000000000 stays plain, 1e15 becomes "1E+15" and
// 0.000015 becomes "1.5E-05".
TEST(WorkbookNumbers, WrittenAsTheCsvFileHoldsThem) {
  const std::pair<double, const char*> cases[] = {
      {2400, "2400"},
      {2.6, "2.6"},
      {72000000000, "72000000000"},
      {0.000015, "1.5E-05"},
      {1.0 / 3, "0.333333333333333"},
      {-0.5, "-0.5"},
      {1e15, "1E+15"},
      {0, "0"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(workbook_number_text(value), text);
}

// The loaded records as one comparable text per record.
std::vector<std::string> records_of(const MaterialDatabase& db) {
  std::vector<std::string> out;
  for (int i = 1; i <= db.material_count; ++i) {
    const MaterialRecord& r = *db.record(i);
    std::string line = std::to_string(r.kind) + "/" + std::to_string(r.material_class) + "/" +
                       std::string(r.name()) + "/";
    // The bar after each column keeps a value that slipped into its neighbour from comparing
    // equal.
    for (char c = 'A'; c <= 'O'; ++c) line += std::string(r.column(c)) + "|";
    out.push_back(line);
  }
  return out;
}

// The lines that tell where the database was looked for.
std::vector<std::string> look_ups(const platform::fake::FakeHost& h) {
  std::vector<std::string> said;
  for (const std::string& line : h.text.lines())
    if (line.starts_with("Opening") || line.starts_with("Error opening")) said.push_back(line);
  return said;
}

using MaterialDatabaseTest = MaterialBench;

TEST_F(MaterialDatabaseTest, WorkbookAndCsvFileOfTheSameRecordsLoadIdenticalTables) {
  use_database("same/wyndra_material_data.csv", "wyndra_material_data.csv");
  EXPECT_EQ(load(), 0);
  EXPECT_TRUE(session.program.inch_units);
  EXPECT_TRUE(wrote("$LEN_UNIT_NAME=INCH"));

  // With the CSV file gone, the second load can only succeed from the workbook.
  std::filesystem::remove(folder / "work" / "wyndra_material_data.csv");
  use_database("same/wyndra_material_data.xls", "wyndra_material_data.xls");
  // The first session already holds nine records and would return without opening the workbook.
  platform::fake::FakeHost other_host;
  Session other{other_host};
  other.program.program_folder = session.program.program_folder;
  int status = 99;
  select_materials(other, 2, status);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(other.program.inch_units);
  EXPECT_EQ(look_ups(other_host), std::vector<std::string>{"Opening working folder Database"});
  EXPECT_EQ(records_of(other.analysis.materials), records_of(database));

  // Fibre, Fibres, fibres, two more fibres, two resins, two composites.
  ASSERT_EQ(database.material_count, 9);
  // The table is longer than the count: nine records stand in nineteen entries.
  EXPECT_EQ(database.table.size(), 19u);
  // The third record, in lower case, matches no known kind: it gets kind 4 and class 0 but is
  // still stored and counted.
  const int kinds[] = {1, 1, 4, 1, 1, 2, 2, 3, 3};
  const int classes[] = {1, 2, 0, 3, 4, 2, 1, 1, 2};
  for (int i = 1; i <= 9; ++i) {
    EXPECT_EQ(database.record(i)->kind, kinds[i - 1]) << i;
    EXPECT_EQ(database.record(i)->material_class, classes[i - 1]) << i;
  }
  EXPECT_EQ(database.record(4)->name(),
            padded("Kevlar 49, 1580 dtex, twisted", kMaterialNameLength));
  // The name comes from the same text but has more room; column C ends before ", twisted". The
  // comma inside the quotes splits neither.
  EXPECT_EQ(database.record(4)->column('C'), padded("Kevlar 49, 1580 dtex"));
  EXPECT_EQ(database.record(1)->column('G'), padded("72000000000"));
  EXPECT_EQ(database.record(5)->column('F'), padded("1.5E-05"));
  EXPECT_EQ(database.record(8)->column('O'), padded("0.333333333333333"));
}

TEST_F(MaterialDatabaseTest, UnitRowOfMillimetresSetsThemInBothFormats) {
  for (const char* file : {"wyndra_material_data.csv", "wyndra_material_data.xls"}) {
    SCOPED_TRACE(file);
    platform::fake::FakeHost h;
    Session s{h};
    s.program.program_folder = session.program.program_folder;
    // Set to the opposite of what the file says, so that the unit row itself must clear it.
    s.program.inch_units = true;
    use_database(std::string("unit_mm/") + file, file);
    int status = 99;
    select_materials(s, 2, status);
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(s.program.inch_units);
    EXPECT_EQ(s.program.length_unit_name, "MM");
    EXPECT_EQ(s.analysis.materials.material_count, 1);
    // A CSV file left behind could stand in for a workbook that fails to load in the next round.
    std::filesystem::remove(folder / "work" / file);
  }
}

struct FormatCase {
  const char* folder;
  int count;
  // May be null when the count says enough, as for the record in row 201.
  std::function<void(const Session&)> check;
  // Left out of most rows, and the empty list then demands that no message box appears.
  std::vector<std::string> boxes;
};

// GoogleTest finds this by argument-dependent lookup and names the failing folder with it;
// otherwise it would print the bytes of the struct.
void PrintTo(const FormatCase& c, std::ostream* out) {
  *out << c.folder;
}

// WithParamInterface adds only the parameter. TestWithParam would bring in a second Test base
// beside the one of MaterialBench.
class DatabaseFormatTest : public MaterialBench,
                           public ::testing::WithParamInterface<FormatCase> {};

TEST_P(DatabaseFormatTest, EachFormatReadsItsOwnWay) {
  const FormatCase& c = GetParam();
  use_database_folder(c.folder);
  // Status 0 is expected in every row, even where no record is found.
  EXPECT_EQ(load(), 0);
  EXPECT_EQ(database.material_count, c.count);
  EXPECT_EQ(boxes(), c.boxes);
  if (c.check) c.check(session);
}

const FormatCase kFormatCases[] = {
    {"csv_three_fields", 1,
     [](const Session& s) {
       const MaterialRecord& r = *s.analysis.materials.record(1);
       EXPECT_EQ(r.kind, kFibre);
       EXPECT_EQ(r.material_class, 1);
       // The CSV reader marks the missing fields D to O with "error", whereas the workbook reader
       // leaves them blank.
       for (char column = 'D'; column <= 'O'; ++column)
         EXPECT_EQ(r.column(column), padded("error"));
     }},
    {"xls_three_fields", 1,
     [](const Session& s) {
       const MaterialRecord& r = *s.analysis.materials.record(1);
       EXPECT_EQ(r.name(), padded("E-glass", kMaterialNameLength));
       for (char column = 'D'; column <= 'O'; ++column) EXPECT_EQ(r.column(column), padded(""));
     }},
    // A spreadsheet saves a one-cell row with trailing commas: not "INCH".
    {"csv_unit_trailing_commas", 1, [](const Session& s) { EXPECT_FALSE(s.program.inch_units); }},
    {"xls_record_in_row_200", 1,
     [](const Session& s) {
       // Row 200 is the last one read; the next fixture, with its record in row 201, loads
       // nothing.
       EXPECT_EQ(s.analysis.materials.record(1)->name(),
                 padded("E-glass row record", kMaterialNameLength));
       EXPECT_EQ(s.analysis.materials.record(1)->column('D'), padded("2400"));
     }},
    {"xls_record_in_row_201", 0, nullptr},
    {"xls_without_data_sheet",
     1,
     [](const Session& s) {
       EXPECT_EQ(s.analysis.materials.record(1)->name(),
                 padded("Resin of the CSV file", kMaterialNameLength));
     },
     {" Unable to get WORKSHEET object", "TAB: wyndra_material_data"}},
};

INSTANTIATE_TEST_SUITE_P(Fixtures, DatabaseFormatTest, ::testing::ValuesIn(kFormatCases));

// The format outranks the folder: a workbook in the program folder is taken before a CSV file in
// the working folder. Between two CSV files the one in the working folder wins.
TEST_F(MaterialDatabaseTest, WorkingFolderFirstThenProgramFolderThenTheCsvFile) {
  struct Case {
    std::vector<std::pair<const char*, const char*>> files;  // fixture, folder
    int status;
    const char* loaded;  // name of record 1, nullptr for none
    std::vector<std::string> lines;
  };
  const char* csv = "same/wyndra_material_data.csv";
  const char* xls = "xls_record_in_row_200/wyndra_material_data.xls";
  const char* mm = "unit_mm/wyndra_material_data.csv";
  const Case cases[] = {
      {{{xls, "work"}, {csv, "work"}},
       0,
       "E-glass row record",
       {"Opening working folder Database"}},
      // No workbook anywhere: only the CSV file's look is told.
      {{{csv, "program"}, {mm, "work"}}, 0, "Epoxy resin", {"Opening working folder Database"}},
      {{{xls, "program"}, {csv, "work"}},
       0,
       "E-glass row record",
       {"Error opening working folder database", "Opening Install Folder Database"}},
      // Neither: the two failed looks are told once, before the message
      // that names what was looked for.
      {{},
       -1,
       nullptr,
       {"Error opening working folder database", "Error opening Install Folder database"}},
  };
  for (const Case& c : cases) {
    platform::fake::FakeHost h;
    Session s{h};
    s.program.program_folder = session.program.program_folder;
    for (const auto& [fixture, where] : c.files) {
      const std::string name = std::filesystem::path(fixture).filename().string();
      use_database(fixture, name, where);
    }
    int status = 99;
    select_materials(s, 2, status);
    EXPECT_EQ(status, c.status);
    if (c.loaded) {
      ASSERT_GE(s.analysis.materials.material_count, 1);
      EXPECT_EQ(without_trailing_blanks(s.analysis.materials.record(1)->name()), c.loaded);
    } else {
      EXPECT_EQ(s.analysis.materials.material_count, 0);
    }
    EXPECT_EQ(look_ups(h), c.lines);
    EXPECT_TRUE(h.dialog_host.shown.empty());
    // Each case has a new session but shares the folders on disk, so its files must go before the
    // next case.
    for (const char* where : {"work", "program"})
      for (const auto& entry : std::filesystem::directory_iterator(folder / where))
        std::filesystem::remove(entry.path());
  }
}

TEST_F(MaterialDatabaseTest, WorkingFolderPathLongerThanTheSystemReportsIsPassedOver) {
  // Each round adds 29 characters, so a path that starts at 160 or less ends between 161 and 189.
  std::filesystem::path deep = folder / "work";
  while (deep.string().size() <= 160) deep /= "a_folder_name_of_some_length";
  std::filesystem::create_directories(deep);
  std::filesystem::current_path(deep);
  use_database("csv_three_fields/wyndra_material_data.csv", "wyndra_material_data.csv", "program");
  // A decoy: if the working folder were searched after all, record 1 would be named "not read"
  // instead of "E-glass".
  ScratchFolder::write(deep / "wyndra_material_data.csv", "Resin,Epoxy,not read,-,1\n");
  EXPECT_EQ(load(), 0);
  EXPECT_EQ(without_trailing_blanks(database.record(1)->name()), "E-glass");
  EXPECT_TRUE(wrote("Opening Install Folder Database"));
}

// A count of zero, not the status, is what makes the next call look again: the file with only a
// comment also returns 0.
TEST_F(MaterialDatabaseTest, DatabaseIsReadOnceAndEmptyOneIsLookedForAgain) {
  write_csv("; nothing but a comment\n");
  EXPECT_EQ(load(), 0);
  EXPECT_EQ(database.material_count, 0);
  write_csv("Resin,Epoxy,Epoxy resin,-,1.2\n");
  EXPECT_EQ(load(), 0);
  EXPECT_EQ(database.material_count, 1);
  write_csv("Resin,Epoxy,Epoxy resin,-,1.2\nResin,Epoxy,second,-,1.3\n");
  // The count of lines must stay the same over the third call, which shows that no file was even
  // looked for.
  const std::size_t lines = host.text.lines().size();
  EXPECT_EQ(load(), 0);
  EXPECT_EQ(database.material_count, 1);
  EXPECT_EQ(host.text.lines().size(), lines);
}

TEST_F(MaterialDatabaseTest, TableThatCannotBeAllocatedLoadsNothingAndShowsNoDialog) {
  write_csv("Resin,Epoxy,a,-,1\nResin,Epoxy,b,-,1\nResin,Epoxy,c,-,1\n");
  database.max_records = 2;
  // Starts at 0 so that the failure must change it. The call passes 1 where load() passes 2.
  int status = 0;
  select_materials(session, 1, status);
  EXPECT_NE(status, 0);
  EXPECT_EQ(database.material_count, 0);
  EXPECT_TRUE(database.table.empty());
  EXPECT_TRUE(wrote("database allocation error"));
  EXPECT_TRUE(host.dialog_host.shown.empty());
  // The next call looks for the database again.
  database.max_records = 3;
  // The limit may be met exactly: three records load with a maximum of 3.
  EXPECT_EQ(load(), 0);
  EXPECT_EQ(database.material_count, 3);
}

TEST_F(MaterialDatabaseTest, CsvFileChangedBetweenThePassesIsNeverStoredPastItsTable) {
  // Pass 1 sees the records pass 0 counted at most; more are dropped.
  write_csv("Resin,Epoxy,a,-,1\n");
  ASSERT_EQ(load(), 0);
  MaterialDatabase& db = database;
  // Rebuilds by hand the state between the two passes: a table sized for one record, a count of
  // zero and a newly opened reader. The file then grows to three records before pass 1 reads it.
  db.table.assign(1 + kMaterialSpareRecords, MaterialRecord());
  db.material_count = 0;
  db.csv_file = std::make_unique<RecordReader>();
  write_csv("Resin,Epoxy,a,-,1\nResin,Epoxy,b,-,1\nResin,Epoxy,c,-,1\n");
  ASSERT_TRUE(db.csv_file->open((folder / "work" / "wyndra_material_data.csv").string()));
  int done = 0;
  do read_material_record(session, false, done, 1);
  while (done == 0);
  EXPECT_EQ(db.material_count, 1);
  // The spare entries are no room for extra records: "b" must not have been written there.
  EXPECT_EQ(db.record(2)->kind, kBlankMaterial);
}

}  // namespace
}  // namespace wyndra
