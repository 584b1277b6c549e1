/*
 * Picks, identifies, opens and saves parameter files, and words the messages for those that do not
 * read. A file is known by its first record: open_par_file reads it, reduces it to a fixed-length
 * upper-case key and looks that key up among the tags the caller accepts, leaving the channel at
 * the second record. Saving runs the other way: choose_par_save_name settles the name, then
 * ParWriter takes one record per call, and its commit ends the save.
 */
#include "designs/axisymmetric/framework/par_files.h"

#include <algorithm>
#include <filesystem>

#include "base/edit_format.h"
#include "base/folder_paths.h"
#include "base/named_file_warnings.h"
#include "base/question_dialog.h"
#include "base/select_file.h"
#include "base/session.h"
#include "base/warnings.h"
#include "designs/axisymmetric/framework/formwiz_sheet.h"

namespace wyndra {
namespace {

constexpr int kParFileKind = 10;
constexpr int kShortestName = 5;

// Changes only a-z, so the result does not depend on the locale.
char upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Cuts or pads to the fixed length, so "PIPE1" and "PIPE1  " give the same key.
std::string tag_key(std::string_view tag) {
  std::string key(tag.substr(0, kParTagLength));
  key.resize(kParTagLength, ' ');
  return key;
}

}  // namespace

std::string par_read_error_text(const Session& session, std::string_view file) {
  return file_warning_text(session, kMsgParReadError, file);
}

void report_par_read_error(Session& session, std::string_view file) {
  show_error_text(session, par_read_error_text(session, file));
}

std::string par_read_fault_text(Session& session, std::string_view file,
                                const ParReadFault& fault) {
  const std::string record = "record " + std::to_string(fault.record);
  // The label message wins over the caption; the caption serves only when label is 0 or less.
  std::string field = fault.label > 0 ? sheet_label(session, fault.label) : fault.name;
  for (const int label : fault.more_labels) field += ", " + sheet_label(session, label);
  while (!field.empty() && field.back() == ' ') field.pop_back();
  field.erase(0, std::min(field.find_first_not_of(' '), field.size()));
  std::string text = field.empty() ? record : field + " (" + record + ")";
  switch (fault.kind) {
    case ParValueFault::missing:
      text += " is missing";
      break;
    case ParValueFault::not_a_number:
      text += " is not a number";
      break;
    case ParValueFault::beyond_range:
      text += " is out of range, too large to read";
      break;
    case ParValueFault::not_a_whole_number:
      text += " is not a whole number";
      break;
  }
  return par_read_error_text(session, file) + ": " + text;
}

void report_par_read_fault(Session& session, std::string_view file, const ParReadFault& fault) {
  show_error_text(session, par_read_fault_text(session, file, fault));
}

ParPick pick_sheet_par_file(Session& session, std::string_view tag, RecordReader& channel,
                            std::string& name) {
  int status = 0;
  int index = 0;
  int length = 0;
  std::string chosen;
  const std::string_view tags[] = {tag};
  open_par_file(session, kNoQuestion, tags, chosen, length, channel, status, index);
  // On any negative status the caller's name stays as it was.
  if (status < 0) return ParPick::cancelled;
  name = chosen;
  // With no question asked, this is either an unreadable first record or an unknown tag; the
  // unknown tag has already brought up message 112.
  if (status != 0 || index == 0) {
    report_par_read_error(session, chosen);
    return ParPick::refused;
  }
  return ParPick::open;
}

std::string par_file_tag(std::string_view record) {
  std::string tag = tag_key(record);
  std::transform(tag.begin(), tag.end(), tag.begin(), upper);
  return tag;
}

// Neither side is upper-cased here, so entries of tags must be in capitals to match a key from
// par_file_tag. With tags {"PBATCH "}, a record "pbatch list" becomes "PBATCH " and gives 1.
int par_tag_index(std::string_view tag, std::span<const std::string_view> tags) {
  for (std::size_t i = 0; i < tags.size(); ++i)
    if (tag_key(tags[i]) == tag_key(tag)) return static_cast<int>(i) + 1;
  return 0;
}

bool open_named_par_file(std::string_view name, RecordReader& channel) {
  if (name.empty() || !is_bare_name(name)) return false;
  const auto path = find_file_ignoring_case(".", name);
  return path && channel.open(*path);
}

// index is written only after the first record was read, so callers set it to 0 beforehand.
void open_par_file(Session& session, int question, std::span<const std::string_view> tags,
                   std::string& name, int& name_length, RecordReader& channel, int& status,
                   int& index) {
  // Stands for the returns below that set no status of their own, such as the empty file.
  status = -1;
  if (question != kNoQuestion) {
    int answer = 0;
    ask_yes_no(session, question, answer, 0);
    if (answer != 1) {
      status = 1;
      return;
    }
  }
  int chosen = 0;
  select_file(session, kParFileKind, 1, name, kParNameCapacity, name_length, ".PAR", 0, chosen);
  if (chosen < 0) {
    status = chosen;
    return;
  }
  // "A.PAR" has five characters and just passes.
  if (name_length < kShortestName) {
    status = -1;
    warning_beep(session);
    warning_box_by_number(session, kMsgNoParName);
    return;
  }
  if (!open_named_par_file(name, channel)) {
    named_file_warning(session, kMsgParOpenError, name);
    status = -1;
    return;
  }
  std::string_view record;
  const ReadStatus read = channel.read_record(record);
  if (read == ReadStatus::end_of_file) return;  // an empty file stays open, status -1
  if (read != ReadStatus::ok) {
    status = kParTagUnreadable;
    return;
  }
  // Status 0 says only that the record was read; index tells whether the tag was accepted.
  status = 0;
  index = par_tag_index(par_file_tag(record), tags);
  if (index == 0) {
    warning_box_by_number(session, kMsgParWrongType);
    channel.close();
  }
}

std::string design_stem(std::string_view name) {
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  // "JOB.PAR" gives "JOB", while "JOB.PA" stays whole because its fourth character from the end is
  // not a dot.
  if (name.size() >= 4 && name[name.size() - 4] == '.') name.remove_suffix(4);
  return std::string(name);
}

bool choose_par_save_name(Session& session, std::string& design_name) {
  // Works on a copy, so a cancelled dialog leaves design_name unchanged.
  std::string name = design_name;
  int name_length = static_cast<int>(name.size());
  int status = 0;
  select_file(session, kParFileKind, 0, name, kParNameCapacity, name_length, ".PAR", 1, status);
  if (status < 0 || name.empty()) return false;
  // A name typed without its extension keeps all its characters.
  design_name = design_stem(name) + ".PAR";
  return true;
}

bool ParWriter::commit() {
  // Nothing is announced unless the commit succeeded.
  if (!out_.commit()) return false;
  announce_saved(session_,
                 kind_ + " saved as " + std::filesystem::path(out_.target()).filename().string());
  return true;
}

void ParWriter::real(double value) {
  // Seventeen digits read back to the same double.
  static const auto format = EditFormat::compile("(1X,G0.17)");
  (*format)(out_.buffer(), value);
  out_.end_record();
}

// Like real(), ends its record after one value, so the order of calls is the order of records a
// reader must follow.
void ParWriter::integer(int value) {
  static const auto format = EditFormat::compile("(1X,I0)");
  (*format)(out_.buffer(), value);
  out_.end_record();
}

void ParWriter::text(std::string_view value) {
  while (!value.empty() && value.back() == ' ') value.remove_suffix(1);
  out_.write_record(value.empty() ? std::string_view(" ") : value);
}

}  // namespace wyndra
