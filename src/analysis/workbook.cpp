#include "analysis/workbook.h"

#include <freexl.h>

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
  while (i < reference.size() && i < 3 && upper(reference[i]) >= 'A' && upper(reference[i]) <= 'Z')
    col = col * 26 + static_cast<unsigned>(upper(reference[i++]) - 'A' + 1);
  if (i == 0 || i == reference.size()) return false;
  unsigned number = 0;
  const auto [end, ec] =
      std::from_chars(reference.data() + i, reference.data() + reference.size(), number);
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
  const void* handle = nullptr;
  if (freexl_open(path.c_str(), &handle) != FREEXL_OK) {
    // The library asks to be closed even when the opening failed.
    if (handle) freexl_close(handle);
    return false;
  }
  handle_ = handle;
  return true;
}

bool Workbook::select_sheet(std::string_view name) {
  sheet_selected_ = false;
  if (!handle_) return false;
  unsigned count = 0;
  if (freexl_get_info(handle_, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK) return false;
  for (unsigned i = 0; i < count && i <= 0xFFFF; ++i) {
    const char* sheet = nullptr;
    const auto index = static_cast<unsigned short>(i);
    if (freexl_get_worksheet_name(handle_, index, &sheet) != FREEXL_OK || !sheet) continue;
    if (!equal_ignoring_case(platform::utf8_to_latin1(sheet), name)) continue;
    if (freexl_select_active_worksheet(handle_, index) != FREEXL_OK) return false;
    sheet_selected_ = true;
    return true;
  }
  return false;
}

std::string Workbook::cell_text(unsigned row, unsigned column, std::size_t capacity) const {
  // The library answers a cell outside the sheet with an error: an empty cell.
  if (!handle_ || !sheet_selected_ || column > 0xFFFF) return {};
  FreeXL_CellValue value{};
  if (freexl_get_cell_value(handle_, row, static_cast<unsigned short>(column), &value) != FREEXL_OK)
    return {};
  switch (value.type) {
    case FREEXL_CELL_INT:
      return cut(std::to_string(value.value.int_value), capacity);
    case FREEXL_CELL_DOUBLE:
      return cut(workbook_number_text(value.value.double_value), capacity);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME:
      if (!value.value.text_value) return {};
      return cut(platform::utf8_to_latin1(value.value.text_value), capacity);
    default:
      return {};
  }
}

std::string Workbook::cell_text(std::string_view reference, std::size_t capacity) const {
  unsigned row = 0, column = 0;
  if (!parse_reference(reference, row, column)) return {};
  return cell_text(row, column, capacity);
}

void Workbook::close() {
  if (handle_) freexl_close(handle_);
  handle_ = nullptr;
  sheet_selected_ = false;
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
  status = workbook.is_open() ? 0 : -1;
  workbook.close();
}

void workbook_release(Session& session) {
  session.analysis.workbook.close();
}

}  // namespace wyndra
