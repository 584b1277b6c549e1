#pragma once

#include <array>
#include <string>
#include <string_view>

#include "analysis/material_table.h"

namespace wyndra {

struct Session;

inline constexpr std::size_t kMaterialLineLength = 512;  // characters of a row read
inline constexpr std::size_t kMaterialFieldLength = 80;  // characters of a CSV field kept
inline constexpr std::size_t kWorkbookCellLength = 82;   // characters of a cell kept
inline constexpr int kWorkbookRowsPastRecords = 200;

// The 15 fields A to O of a CSV line of the database. Fields are separated
// by commas; a field that starts with a double quote runs to the next double
// quote and may hold commas, and the character after its closing quote (the
// separator) is skipped. Each field is cut to 80 characters; an empty field,
// one missing at the end of a short line, or a quoted field without its
// closing quote is the text "error".
std::array<std::string, kMaterialColumns> split_material_csv_line(std::string_view line);

// Stores a row's fields A to O into record index: kind and class by the
// leading-character rules, the name from field C (80 characters at most),
// each column cut to 20 characters. An index outside the table stores
// nothing.
void store_material_record(MaterialDatabase& database, int index,
                           const std::array<std::string, kMaterialColumns>& fields);

// One step of a pass over the open database: the next line of the CSV file
// (session.analysis.materials.csv_file), or the whole worksheet of the held
// workbook. Blank and short rows, comments (";") and the unit row
// ("$LEN_UNIT_NAME=INCH" or "=MM", which sets the length unit, echoed on
// pass 1) are not records. Every other row adds 1 to material_count; pass 1
// also stores it, but never past the table allocated after pass 0. done
// becomes nonzero when the pass is over: the end of the file or the read's
// error status for the CSV file, 1 for the workbook, whose scan ends at the
// first row that lies more than 200 rows beyond the records found so far.
void read_material_record(Session& session, bool use_workbook, int& done, int pass);

}  // namespace wyndra
