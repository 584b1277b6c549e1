#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/workbook_contents.h"

namespace wyndra {

struct Session;

// A spreadsheet workbook (.xls) opened for reading, with one worksheet
// selected. It only reads cell values: nothing in the file is run and
// nothing is written back. The whole workbook is read when it is opened.
class Workbook {
 public:
  Workbook() = default;
  ~Workbook();
  Workbook(const Workbook&) = delete;
  Workbook& operator=(const Workbook&) = delete;

  // Opens the workbook at path, closing any held before; false when the file
  // is missing or is not a workbook that can be read.
  bool open(const std::string& path);
  bool is_open() const { return open_; }
  // Selects the worksheet of this name (compared ignoring case, as the
  // spreadsheet program does); false when there is none.
  bool select_sheet(std::string_view name);
  bool has_sheet() const { return sheet_ != nullptr; }
  // The value of a cell of the selected sheet as 8-bit text, at most
  // capacity characters: texts as they stand, numbers as the CSV file of the
  // sheet holds them, empty for an empty cell or one outside the sheet.
  // row and column count from 0.
  std::string cell_text(unsigned row, unsigned column, std::size_t capacity) const;
  // The same for a cell reference such as "A12"; empty for a reference that
  // is not one.
  std::string cell_text(std::string_view reference, std::size_t capacity) const;
  void close();

 private:
  std::vector<WorkbookSheet> sheets_;
  const WorkbookSheet* sheet_ = nullptr;
  bool open_ = false;
};

// A number as the spreadsheet program writes it into a CSV file: at most 15
// significant digits, no trailing zeros, whole numbers without a point,
// exponent form ("1.5E-05", "2.3E+15") below 1E-4 and from 1E15 up.
std::string workbook_number_text(double value);

// The spreadsheet operations of the material database and the calculators,
// on the one workbook the session holds at a time. Opening shows its
// messages when it fails, releases the workbook and gives status -1.
void workbook_open(Session& session, const std::string& path, int& status);
// Selects the worksheet of this name: status 0, or -1 when there is none.
void workbook_get_worksheet(Session& session, std::string_view name, int& status);
// The text of a cell of the held worksheet, as Workbook::cell_text.
std::string workbook_cell_text(const Session& session, std::string_view reference,
                               std::size_t capacity);
// Closes the held workbook without saving; status 0 when it was closed.
void workbook_close(Session& session, int& status);
void workbook_release(Session& session);

}  // namespace wyndra
