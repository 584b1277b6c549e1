#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/edit_format.h"
#include "base/file_save.h"
#include "base/folder_paths.h"
#include "base/header_variables.h"
#include "base/session.h"
#include "base/text_output.h"
#include "base/unattended_run.h"
#include "base/warnings.h"
#include "designs/axisymmetric/formwiz_commands.h"
#include "designs/axisymmetric/framework/par_files.h"

namespace wyndra {
namespace {

constexpr std::size_t kBatchLineLength = 80;
constexpr int kMsgFileCreated = 714;
constexpr int kMsgCtlOpenError = 49;   // "Error opening CTL file"
constexpr int kMsgCtlWriteError = 50;  // "Error writing CTL file"

// The design type of a parameter file's tag, 0 when the batch cannot run it.
int batch_design_type(std::string_view tag) {
  if (tag.starts_with("MHOOP")) return 11;
  if (tag.starts_with("PIPE1")) return 4;
  if (tag.starts_with("JPIPE")) return 13;
  if (tag.starts_with("TPIPE")) return 18;
  if (tag == "AUTOFIB") return 23;
  return 0;
}

// Leaves the entry in work out before its design ran: the reason goes to
// the text window and the log under its name, as a design's own refusals do.
bool leave_out_unrun(Session& session, UnattendedRun& run, const std::string& reason) {
  unattended_warning(session, reason);
  run.leave_out(reason);
  return false;
}

// Runs the parameter file named on one batch line; true when its design
// wrote its payout file. An entry that is left out says why.
bool run_listed_design(Session& session, UnattendedRun& run, const std::string& line) {
  run.start_entry(line);
  // A design runs under its file's name, which the designs hold to 30
  // characters: a longer one would run under another file's name.
  if (line.size() > static_cast<std::size_t>(kParNameCapacity))
    return leave_out_unrun(session, run,
                           "a parameter file's name holds at most " +
                               std::to_string(kParNameCapacity) + " characters");
  RecordReader channel;
  // Items name files in the batch list's folder, nowhere else.
  if (!is_bare_name(line) || !open_named_par_file(line, channel)) {
    text_window_write(session, "failed to open file >>>" + line);
    return leave_out_unrun(session, run, "failed to open file");
  }
  std::string_view record;
  if (channel.read_record(record) != ReadStatus::ok)
    return leave_out_unrun(session, run, "its first record does not read");
  const std::string tag = par_file_tag(record);
  channel.close();
  const int type = batch_design_type(tag);
  if (type == 0) {
    text_window_write(session, "unsupport parameter file type:" + tag + line);
    return leave_out_unrun(session, run, "unsupport parameter file type:" + tag);
  }
  FormwizState& fw = session.designs.formwiz;
  std::string name = line;
  int name_length = static_cast<int>(name.size());
  fw.batch_error_flag = 0;
  formwiz_dispatch(session, type, name, name_length, 1, kParNameCapacity);
  if (fw.batch_error_flag == 0) {
    run.written();
    return true;
  }
  run.leave_out("no payout file written");
  return false;
}

// The payout a design of the batch wrote, by the name it has on disk: the
// stem's ".pay" in whichever letters the design saved it.
std::string listed_payout(const std::string& line) {
  const std::string name = design_stem(line) + ".pay";
  const std::optional<std::string> found = find_file_ignoring_case("", name);
  return found ? std::filesystem::path(*found).filename().string() : name;
}

}  // namespace

void run_par_batch(Session& session) {
  RecordReader list;
  std::string batch_name;
  int name_length = 0;
  int status = 0;
  int index = 0;
  const std::string_view tags[] = {"PBATCH "};
  open_par_file(session, kNoQuestion, tags, batch_name, name_length, list, status, index);
  if (status != 0 || index == 0) return;

  session.program.reapay_count = 0;
  // The list's header variables hold for every entry after them: a generator
  // empties the table for its own payout, so each entry starts from the list's
  // copy, and none falls back to the band pattern dialog mid-batch.
  auto list_vars = session.program.reapay_vars;
  int list_count = 0;
  std::vector<std::string> payouts;
  // Nobody answers a box during the batch: an entry that fails is left out
  // with its reasons, and the batch goes on.
  UnattendedRun run(session);
  std::string_view record;
  while (list.read_record(record) == ReadStatus::ok) {
    std::string line(record.substr(0, kBatchLineLength));
    line.erase(0, std::min(line.find_first_not_of(" \t"), line.size()));
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
    if (line.empty()) continue;
    text_window_write(session, line);
    if (line.front() == '$') {
      if (line.find('=') != std::string::npos) {
        session.program.reapay_vars = list_vars;
        session.program.reapay_count = list_count;
        store_header_line(session, line, 1);
        list_vars = session.program.reapay_vars;
        list_count = session.program.reapay_count;
      }
      continue;
    }
    session.program.reapay_vars = list_vars;
    session.program.reapay_count = list_count;
    if (run_listed_design(session, run, line)) payouts.push_back(listed_payout(line));
  }
  list.close();
  run.close();

  const std::string control = design_stem(batch_name) + ".ctl";
  FileSave out(session);
  if (!out.open(control)) {
    file_warning_box(session, kMsgCtlOpenError, control);
    list_run_end(session, run);
    return;
  }
  out.write_record(format_int("(I4)", static_cast<long long>(payouts.size())).value_or(""));
  for (const std::string& payout : payouts) {
    out.write_record("1");
    out.write_record(payout);
  }
  if (!out.commit()) {
    file_warning_box(session, kMsgCtlWriteError, control);
    list_run_end(session, run);
    return;
  }
  console_write_msg(session, kMsgFileCreated);
  text_window_write(session, control);
  list_run_end(session, run);
}

}  // namespace wyndra
