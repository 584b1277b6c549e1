/*
 * Keeps one workbook's sheets in memory and answers cell lookups from them. Workbook::open takes
 * all the contents from read_workbook_contents, select_sheet points sheet_ at one of the sheets,
 * and cell_text searches that sheet, so the calls must come in this order; without a selected
 * sheet every cell reads as empty. The workbook_ functions apply this to the session's workbook
 * and turn failures into status -1.
 */
#include "analysis/workbook.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string>

#include "base/session.h"
#include "base/warnings.h"
#include "platform/text_encoding.h"

namespace wyndra {
namespace {

char upper(char c) {
  // Folds a to z only; accented Latin-1 letters must match exactly.
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (upper(a[i]) != upper(b[i])) return false;
  return true;
}

// "A12" as row 11, column 0; false for anything else.
bool parse_reference(std::string_view reference, unsigned& row, unsigned& column) {
  std::size_t i = 0;
  unsigned col = 0;
  // Letters count in base 26 with A as 1, so "AA" is 1 * 26 + 1 = 27, column 26 from 0. A fourth
  // letter is left to the number parser, which refuses it.
  while (i < reference.size() && i < 3 && upper(reference[i]) >= 'A' && upper(reference[i]) <= 'Z')
    col = col * 26 + static_cast<unsigned>(upper(reference[i++]) - 'A' + 1);
  if (i == 0 || i == reference.size()) return false;
  unsigned number = 0;
  const auto [end, ec] =
      std::from_chars(reference.data() + i, reference.data() + reference.size(), number);
  // Refuses overflow, trailing characters as in "A12B", and row 0, which would wrap round in
  // number - 1.
  if (ec != std::errc() || end != reference.data() + reference.size() || number == 0) return false;
  row = number - 1;
  column = col - 1;
  return true;
}

std::string cut(std::string text, std::size_t capacity) {
  if (text.size() > capacity) text.resize(capacity);
  return text;
}

}  // namespace

std::string workbook_number_text(double value) {
  if (!std::isfinite(value)) return std::isnan(value) ? "NaN" : (value > 0 ? "Inf" : "-Inf");
  std::array<char, 40> buffer{};
  // Fifteen significant digits hide binary rounding: 0.1 + 0.2 comes out as "0.3".
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                    std::chars_format::general, 15);
  std::string text(buffer.data(), result.ptr);
  const std::size_t e = text.find('e');
  if (e == std::string::npos) return text;
  text[e] = 'E';
  return text;
}

Workbook::~Workbook() {
  close();
}

bool Workbook::open(const std::string& path) {
  close();
  auto contents = read_workbook_contents(path);
  if (!contents) return false;
  sheets_ = std::move(*contents);
  open_ = true;
  return true;
}

bool Workbook::select_sheet(std::string_view name) {
  // Cleared first, so a failed search leaves no sheet selected rather than the previous one.
  sheet_ = nullptr;
  for (const WorkbookSheet& sheet : sheets_) {
    if (!equal_ignoring_case(platform::utf8_to_latin1(sheet.name), name)) continue;
    sheet_ = &sheet;
    return true;
  }
  return false;
}

std::string Workbook::cell_text(unsigned row, unsigned column, std::size_t capacity) const {
  // A cell outside the sheet or without a value is an empty cell.
  if (!sheet_ || column > 0xFFFF) return {};
  const auto cell = sheet_->cells.find(WorkbookSheet::key(row, column));
  if (cell == sheet_->cells.end()) return {};
  // Cut after the conversion, so capacity counts Latin-1 characters, not UTF-8 bytes.
  return cut(platform::utf8_to_latin1(cell->second), capacity);
}

std::string Workbook::cell_text(std::string_view reference, std::size_t capacity) const {
  unsigned row = 0, column = 0;
  if (!parse_reference(reference, row, column)) return {};
  return cell_text(row, column, capacity);
}

void Workbook::close() {
  // sheet_ points into sheets_, so the two must be reset together.
  sheets_.clear();
  sheet_ = nullptr;
  open_ = false;
}

void workbook_open(Session& session, const std::string& path, int& status) {
  status = 0;
  Workbook& workbook = session.analysis.workbook;
  if (workbook.open(path)) return;
  show_error_text(session, " Unable to get WORKBOOK object; ensure that the file path is correct");
  show_error_text(session, "WORKBOOK: " + path);
  workbook_release(session);
  status = -1;
}

void workbook_get_worksheet(Session& session, std::string_view name, int& status) {
  status = session.analysis.workbook.select_sheet(name) ? 0 : -1;
}

std::string workbook_cell_text(const Session& session, std::string_view reference,
                               std::size_t capacity) {
  return session.analysis.workbook.cell_text(reference, capacity);
}

void workbook_close(Session& session, int& status) {
  Workbook& workbook = session.analysis.workbook;
  // Read before close(), which clears the open flag; with no workbook held the status is -1.
  status = workbook.is_open() ? 0 : -1;
  workbook.close();
}

void workbook_release(Session& session) {
  session.analysis.workbook.close();
}

}  // namespace wyndra
