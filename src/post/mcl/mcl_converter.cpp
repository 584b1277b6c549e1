// "Convert Entec MCL File": MCL programs, chosen one after another or named
// in a list file, become part programs (.MPF).

#include <algorithm>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "base/file_save.h"
#include "base/folder_paths.h"
#include "base/question_dialog.h"
#include "base/record_reader.h"
#include "base/select_file.h"
#include "base/session.h"
#include "base/text_output.h"
#include "post/mcl/mcl_records.h"
#include "post/post_commands.h"
#include "post/run/run_stages.h"

namespace wyndra {
namespace {

constexpr int kMsgInchToMm = 783;     // "Convert INCH to MM?"
constexpr int kMsgUseListFile = 784;  // "Use a filename list file?"
constexpr int kHelpMcl = 44;
constexpr int kKindText = 35;
constexpr int kKindMcl = 41;
constexpr int kNameCapacity = 30;
constexpr int kYes = 1;

std::string trim_right(std::string_view text) {
  const std::size_t last = text.find_last_not_of(' ');
  return std::string(last == std::string_view::npos ? std::string_view()
                                                    : text.substr(0, last + 1));
}

// The output name: the MCL name up to its first full stop, and ".MPF"; a
// name without a full stop is the base whole.
std::string base_of(std::string_view mcl_name) {
  // Names that differ after the first full stop share an output: "a.b.mcl" and "a.c.mcl" both
  // become "a.MPF", which convert catches through written_.
  return std::string(mcl_name.substr(0, mcl_name.find('.')));
}

// After done or skipped the command goes on to the next name; end_command leaves the names still
// to come unconverted.
enum class FileResult { done, skipped, end_command };

// One run of the command: run asks the questions, next_name supplies names from the list or the
// chooser, and convert handles one file at a time.
class MclCommand {
 public:
  explicit MclCommand(Session& session) : session_(session) {}

  void run();

 private:
  FileResult convert(const std::string& mcl_name);
  bool next_name(std::string& name);

  Session& session_;
  // Kept from file to file: the length factor, the point table and the PA values one program sets
  // still hold when the next one starts.
  MclCommandState state_;
  RecordReader list_;
  std::string list_name_;
  bool list_mode_ = false;
  std::vector<std::string> written_;  // output names of this command
};

// Returns false when the names are at an end: the list has no further record or cannot be read, or
// the chooser gives no name. Without a list the chooser comes up again after each file. A list
// record counts up to its 30th character.
bool MclCommand::next_name(std::string& name) {
  if (list_mode_) {
    std::string_view record;
    if (list_.read_record(record) != ReadStatus::ok) return false;
    name = trim_right(record.substr(0, kNameCapacity));
    return true;
  }
  std::string chosen;
  int length = 0;
  int status = 0;
  select_file(session_, kKindMcl, 1, chosen, kNameCapacity, length, ".mcl", 0, status);
  if (status < 0 || chosen.empty()) return false;
  name = trim_right(chosen);
  return true;
}

FileResult MclCommand::convert(const std::string& mcl_name) {
  if (!is_bare_name(mcl_name)) {
    text_window_write(
        session_,
        "MCL file name is not a bare name in the working folder, not converted: " + mcl_name);
    return FileResult::skipped;
  }
  const std::string base = base_of(mcl_name);
  const std::string output = base + ".MPF";
  const auto taken = [&output](std::string_view other) { return same_file_name(output, other); };
  // "PART.MPF" as input would have itself as output. The list file is guarded too, because it is
  // still being read while the outputs are written.
  if (taken(mcl_name) || (list_mode_ && taken(list_name_))) {
    text_window_write(session_, "Not converted: the output " + output + " would replace its input");
    return FileResult::skipped;
  }
  if (std::any_of(written_.begin(), written_.end(), taken)) {
    text_window_write(session_, "Not converted: " + output +
                                    " has been written from an earlier MCL file, " + mcl_name);
    return FileResult::skipped;
  }

  RecordReader in;
  const auto input_path = find_file_ignoring_case("", mcl_name);
  if (mcl_name.empty() || !input_path || !in.open(*input_path)) {
    text_window_write(session_, "error openening mcl file");
    return FileResult::end_command;
  }
  FileSave out(session_);
  if (!out.open(output)) {
    text_window_write(session_, "error openening output file " + output);
    return FileResult::end_command;
  }
  // Noted before the conversion, which is early enough: every failure from here on ends the
  // command, so a later file is compared only with outputs that were committed.
  written_.push_back(output);
  const std::string rule(36, '/');
  text_window_write(session_, rule);
  text_window_write(session_, "Creating file: " + output);
  text_window_write(session_, rule);

  // Line number, speed factor and last feed belong to one file and start afresh here, unlike
  // state_.
  MclFileState file;
  // The whole program is gathered in memory and written once, after the last record has been
  // converted.
  std::string text = mpf_header(base);
  std::string_view line;
  ReadStatus read = ReadStatus::ok;
  while ((read = in.read_record(line)) == ReadStatus::ok) {
    // Counted before the conversion, blank records included, so that a message names the record it
    // is about.
    ++file.line_number;
    if (convert_mcl_record(session_, state_, file, line, text) == MclRecordResult::stop) {
      // A part program cut short must not be taken for a whole one: it is
      // not saved, and a program of that name stays as it was.
      out.discard();
      return FileResult::end_command;
    }
  }
  text += mpf_trailer();
  out.write(text);
  // The loop ends on a read error as well as at the end of the file. After a read error commit is
  // not called, so a half-read program is not saved.
  if (read == ReadStatus::error || !out.commit()) {
    text_window_write(session_, "error writing output file " + output);
    return FileResult::end_command;
  }
  text_window_write(session_, "MCL file conversion finished");
  return FileResult::done;
}

void MclCommand::run() {
  int answer = 0;
  ask_yes_no(session_, kMsgInchToMm, answer, kHelpMcl);
  // Asked once and applied to every file of the command: with 25.4 a length of 10 inches is
  // written as 254 mm.
  if (answer == kYes) state_.length_factor = 25.4;

  // The nothrow form returns null when memory is short, which lets the command report it and end
  // without an exception.
  state_.points.reset(new (std::nothrow) MclPoint[kMclPointCapacity]);
  if (!state_.points) {
    text_window_write(session_, "error, mem allocate failed");
    return;
  }

  // Cleared so that a Yes to the first question cannot pass for an answer to the second.
  answer = 0;
  ask_yes_no(session_, kMsgUseListFile, answer, kHelpMcl);
  if (answer == kYes) {
    std::string chosen;
    int length = 0;
    int status = 0;
    select_file(session_, kKindText, 1, chosen, kNameCapacity, length, ".txt", 0, status);
    list_name_ = trim_right(chosen);
    // A cancelled choice, a name with a folder in it or a file not found gives no path. list_mode_
    // then stays false, as it does when the list cannot be opened, and the names come from the
    // chooser.
    const auto path = status < 0 || list_name_.empty() || !is_bare_name(list_name_)
                          ? std::nullopt
                          : find_file_ignoring_case("", list_name_);
    list_mode_ = path && list_.open(*path);
  }

  std::string name;
  while (next_name(name)) {
    if (convert(name) == FileResult::end_command) break;
  }
}

}  // namespace

void mcl_to_mpf(Session& session) {
  MclCommand command(session);
  command.run();
}

}  // namespace wyndra
