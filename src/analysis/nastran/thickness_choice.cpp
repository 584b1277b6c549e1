/*
 * Collects the tables that supply the laminate's plies, either from a text file of names or
 * through repeated file selection. Both routes end in the same add step, which looks the file up
 * without regard to case, reads it whole, parses it and appends the result. The collected vector
 * is the shared state: its size enforces the table limit, and its order is the order of choosing.
 */
#include "analysis/nastran/thickness_choice.h"

#include <optional>
#include <string>

#include "analysis/material_text.h"
#include "base/folder_paths.h"
#include "base/question_dialog.h"
#include "base/record_reader.h"
#include "base/select_file.h"
#include "base/session.h"
#include "base/text_output.h"

namespace wyndra {
namespace {

constexpr int kMsgUseListFile = 773;  // "Use a TH2 filename list file"
constexpr int kKindThickness = 31;
constexpr int kKindText = 35;
constexpr int kYes = 1;
constexpr int kNameCapacity = 30;

// The text of a file, nullopt when it cannot be read to its end.
std::optional<std::string> file_text(const std::string& path) {
  RecordReader in;
  if (!in.open(path)) return std::nullopt;
  std::string text;
  std::string_view record;
  ReadStatus status;
  while ((status = in.read_record(record)) == ReadStatus::ok) {
    text += record;
    text += '\n';
  }
  // The loop also stops on a read error, and the part read so far is then dropped, so a truncated
  // table is never parsed.
  if (status != ReadStatus::end_of_file) return std::nullopt;
  return text;
}

class ThicknessChoice {
 public:
  explicit ThicknessChoice(Session& session) : session_(session) {}

  std::vector<ThicknessTable> run() {
    int answer = 0;
    ask_yes_no(session_, kMsgUseListFile, answer, 0);
    // Once a list file opens, its result stands even if it yields no table; picking by hand
    // follows only a "no" or a list that could not be opened.
    if (answer != kYes || !from_list_file()) pick_one_by_one();
    return std::move(tables_);
  }

 private:
  bool full() const { return tables_.size() >= kMaxThicknessTables; }

  // False when no list file could be chosen and opened.
  bool from_list_file() {
    std::string chosen;
    int length = 0;
    int status = 0;
    select_file(session_, kKindText, 1, chosen, kNameCapacity, length, ".txt", 0, status);
    const std::string name(without_trailing_blanks(chosen));
    if (status < 0 || name.empty() || !is_bare_name(name)) return false;
    const auto path = find_file_ignoring_case("", name);
    RecordReader list;
    if (!path || !list.open(*path)) return false;
    std::string_view line;
    while (!full() && list.read_record(line) == ReadStatus::ok) {
      text_window_write(session_, line);
      const std::size_t first = line.find_first_not_of(' ');
      // Blank lines are echoed to the text window but name no table.
      if (first == std::string_view::npos) continue;
      // Leading blanks go first, so the 30 characters are counted from the start of the name;
      // anything beyond them is cut off.
      add(std::string(without_trailing_blanks(line.substr(first, kNameCapacity))));
    }
    return true;
  }

  void pick_one_by_one() {
    while (!full()) {
      std::string chosen;
      int length = 0;
      int status = 0;
      select_file(session_, kKindThickness, 1, chosen, kNameCapacity, length, ".th2", 0, status);
      if (status < 0 || chosen.empty()) return;
      add(std::string(without_trailing_blanks(chosen)));
    }
  }

  void add(const std::string& name) {
    if (!is_bare_name(name)) {
      text_window_write(session_, "Thickness file name is not a bare name, left out: " + name);
      return;
    }
    session_.payout.build_up.thickness_file_name = name;
    const auto path = find_file_ignoring_case("", name);
    const auto text = path ? file_text(*path) : std::nullopt;
    // An unreadable file becomes a default table with no rows, for which ply_at finds no ply at
    // any position.
    ThicknessTable table = text ? parse_thickness_table(*text) : ThicknessTable{};
    table.name = name;
    // Returning before the push means that, unlike an unreadable file, this table takes no place
    // in the order and does not count towards the limit.
    if (table.non_finite) {
      text_window_write(session_, "Not a finite number in thickness file, not used: " + name);
      return;
    }
    if (!text)
      text_window_write(session_, "Thickness file cannot be read, no plies from it: " + name);
    for (const std::string& key : table.unread_keys)
      text_window_write(session_, name + ": the value of \"" + key +
                                      "\" does not read as a number; the one before it is kept");
    tables_.push_back(std::move(table));
    text_window_write(
        session_, fill_xxx_int("TH2 Files picked=xxx ", "(i3)", static_cast<int>(tables_.size())));
  }

  Session& session_;
  std::vector<ThicknessTable> tables_;
};

}  // namespace

std::vector<ThicknessTable> choose_thickness_tables(Session& session) {
  return ThicknessChoice(session).run();
}

}  // namespace wyndra
