#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace wyndra {

// One worksheet of a workbook as read: its name (UTF-8, as the file holds
// it) and the text of every cell that holds a value, numbers already written
// as the spreadsheet program writes them into a CSV file.
struct WorkbookSheet {
  std::string name;
  std::unordered_map<std::uint64_t, std::string> cells;  // key: row << 16 | column

  static std::uint64_t key(unsigned row, unsigned column) {
    return (static_cast<std::uint64_t>(row) << 16) | (column & 0xFFFFu);
  }
};

// Reads every worksheet of the workbook (.xls) at path; nothing when the file
// is missing or cannot be read as a workbook. The spreadsheet library runs in
// a child process of its own: a damaged file that upsets it (it has been seen
// to read outside its buffers) ends that process, and the program only learns
// that the workbook could not be read.
std::optional<std::vector<WorkbookSheet>> read_workbook_contents(const std::string& path);

}  // namespace wyndra
