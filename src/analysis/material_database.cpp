/*
 * Reads the rows of a material database, from the CSV file or the held workbook, in two passes
 * over the same source. Pass 0 counts the records so that a table can be allocated; pass 1 stores
 * them in it. Both passes classify and number rows through the same two helpers, so a record gets
 * the same index in both. Numbering continues from material_count, which therefore has to be 0
 * again when pass 1 starts.
 */
#include "analysis/material_database.h"

#include "analysis/material_text.h"
#include "analysis/workbook.h"
#include "base/session.h"
#include "base/text_output.h"

namespace wyndra {
namespace {

constexpr std::string_view kUnitKey = "$LEN_UNIT_NAME";
constexpr std::string_view kFieldError = "error";

enum class RowKind { skipped, unit, record };

// What a row of the database is, by its text (the CSV line, or cell A of a
// worksheet row); a unit row sets the length unit and is echoed on pass 1.
RowKind classify_row(Session& session, std::string_view row, int pass) {
  const std::string_view text = without_trailing_blanks(row);
  if (text.size() < 2) return RowKind::skipped;
  if (text.front() == ';') return RowKind::skipped;
  if (!text.starts_with(kUnitKey)) return RowKind::record;
  if (pass == 1) text_window_write(session, text);
  const std::size_t equals = text.find('=');
  if (equals == std::string_view::npos) return RowKind::unit;
  const std::string_view unit = text.substr(equals + 1);
  ProgramState& program = session.program;
  // The match is exact, so "mm" or "= MM" leaves the unit as it was, while the row still counts as
  // a unit row and takes no record number.
  if (unit == "INCH" || unit == "MM") {
    program.inch_units = unit == "INCH";
    program.length_unit_name = std::string(unit);
  }
  return RowKind::unit;
}

// The next record's number, or 0 when pass 1 has filled the table allocated
// after pass 0 (the file changed between the passes).
int next_record(MaterialDatabase& database, int pass) {
  const std::size_t size = database.table.size();
  // A table of 110 records means 100 were counted, so the 101st record of pass 1 gets 0. A table
  // no larger than the spare part gives 0 here instead of wrapping round as an unsigned
  // difference.
  const std::size_t loaded = size > kMaterialSpareRecords ? size - kMaterialSpareRecords : 0;
  if (pass == 1 && static_cast<std::size_t>(database.material_count) >= loaded) return 0;
  // Counting stops one past the largest table, which then is refused.
  if (static_cast<std::size_t>(database.material_count) > database.max_records) return 0;
  return ++database.material_count;
}

void read_csv_line(Session& session, int& done, int pass) {
  MaterialDatabase& database = session.analysis.materials;
  std::string_view line;
  const ReadStatus read = database.csv_file && database.csv_file->is_open()
                              ? database.csv_file->read_record(line)
                              : ReadStatus::error;
  if (read != ReadStatus::ok) {
    done = iostat_of(read);
    return;
  }
  line = line.substr(0, kMaterialLineLength);
  if (classify_row(session, line, pass) != RowKind::record) return;
  const int index = next_record(database, pass);
  // Pass 0 needs no more than the count that next_record has just raised.
  if (pass != 1 || index == 0) return;
  store_material_record(database, index, split_material_csv_line(line));
}

void scan_worksheet(Session& session, int pass) {
  MaterialDatabase& database = session.analysis.materials;
  const Workbook& workbook = session.analysis.workbook;
  for (unsigned row = 0;; ++row) {
    // With no record yet the scan ends at row index 200, after 200 rows; each record counted moves
    // that limit one row on. It also ends on a sheet full of records, because next_record stops
    // raising the count.
    if (static_cast<long long>(row + 1) - database.material_count > kWorkbookRowsPastRecords)
      return;
    const std::string a = workbook.cell_text(row, 0, kMaterialLineLength);
    if (classify_row(session, a, pass) != RowKind::record) continue;
    const int index = next_record(database, pass);
    if (pass != 1 || index == 0) continue;
    std::array<std::string, kMaterialColumns> fields;
    for (unsigned column = 0; column < fields.size(); ++column)
      fields[column] = workbook.cell_text(row, column, kWorkbookCellLength);
    store_material_record(database, index, fields);
  }
}

}  // namespace

std::array<std::string, kMaterialColumns> split_material_csv_line(std::string_view line) {
  std::array<std::string, kMaterialColumns> fields;
  std::size_t start = 0;
  for (std::string& field : fields) {
    std::string_view text;
    if (start < line.size() && line[start] == '"') {
      const std::size_t close = line.find('"', start + 1);
      if (close == std::string_view::npos) {
        // No closing quote: starting past the end makes this field and the rest "error".
        start = line.size() + 1;
      } else {
        text = line.substr(start + 1, close - start - 1);
        // Steps over the quote and the separator: in "a,b",c the closing quote is at 4, so the
        // next field starts at 6.
        start = close + 2;
      }
    } else if (start < line.size()) {
      std::size_t comma = line.find(',', start);
      if (comma == std::string_view::npos) comma = line.size();
      text = line.substr(start, comma - start);
      start = comma + 1;
    }
    field =
        text.empty() ? std::string(kFieldError) : std::string(text.substr(0, kMaterialFieldLength));
  }
  return fields;
}

void store_material_record(MaterialDatabase& database, int index,
                           const std::array<std::string, kMaterialColumns>& fields) {
  clear_material_record(database, index);
  MaterialRecord* record = database.record(index);
  if (!record) return;
  // The kind comes first because the class rules depend on it.
  record->kind = material_kind_of(fields[0]);
  record->material_class = material_class_of(record->kind, fields[1]);
  record->set_name(std::string_view(fields[2]).substr(0, kMaterialFieldLength));
  for (std::size_t i = 0; i < fields.size(); ++i)
    record->set_column(static_cast<char>('A' + i), fields[i]);
}

void read_material_record(Session& session, bool use_workbook, int& done, int pass) {
  done = 0;
  if (use_workbook) {
    scan_worksheet(session, pass);
    done = 1;
    return;
  }
  read_csv_line(session, done, pass);
}

}  // namespace wyndra
