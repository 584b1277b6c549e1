/*
 * Keeps a batch going without message boxes by turning warnings into text window and log lines and
 * collecting them per entry. The open run is reached through session.program.unattended, so code
 * that holds just the session can find it. start_entry() names the entry, its warnings gather in
 * reasons_, and leave_out() or written() moves them to one of the two lists that list_run_end()
 * prints.
 */
#include "base/unattended_run.h"

#include <utility>

#include "base/catalogue.h"
#include "base/session.h"
#include "base/text_output.h"
#include "platform/text_encoding.h"

namespace wyndra {
namespace {

std::string trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  text.remove_prefix(first);
  while (!text.empty() &&
         (text.back() == ' ' || text.back() == '\0' || text.back() == '\r' || text.back() == '\n'))
    text.remove_suffix(1);
  return std::string(text);
}

void list_entries(Session& session, std::string_view head,
                  const std::vector<UnattendedRun::EntryReasons>& entries) {
  if (entries.empty()) return;
  text_window_write(session, std::string(head) + std::to_string(entries.size()));
  for (const UnattendedRun::EntryReasons& out : entries) {
    // An entry with two reasons reads "pipe1.par: first; second".
    std::string line = out.entry + ":";
    for (std::size_t i = 0; i < out.reasons.size(); ++i)
      line += (i == 0 ? " " : "; ") + out.reasons[i];
    text_window_write(session, line);
  }
}

}  // namespace

UnattendedRun::UnattendedRun(Session& session) : session_(session) {
  // The run that was open before is remembered and put back by close(), so nested runs must close
  // innermost first.
  outer_ = session.program.unattended;
  session.program.unattended = this;
}

UnattendedRun::~UnattendedRun() {
  close();
}

void UnattendedRun::close() {
  // The destructor calls close() again after an explicit one; without this test it could overwrite
  // the pointer of a run opened since.
  if (!open_) return;
  open_ = false;
  session_.program.unattended = outer_;
}

void UnattendedRun::start_entry(std::string name) {
  entry_ = std::move(name);
  reasons_.clear();
}

void UnattendedRun::leave_out(std::string_view fallback) {
  EntryReasons out{entry_, reasons_};
  if (out.reasons.empty()) out.reasons.emplace_back(fallback);
  left_out_.push_back(std::move(out));
  reasons_.clear();
}

void UnattendedRun::written() {
  // An entry written without a warning goes on neither list.
  if (!reasons_.empty()) warned_.push_back({entry_, reasons_});
  reasons_.clear();
}

void list_run_end(Session& session, const UnattendedRun& run) {
  list_entries(session, "Left out of the batch: ", run.left_out());
  list_entries(session, "Written with a warning: ", run.written_with_warnings());
}

bool is_unattended(const Session& session) {
  return session.program.unattended != nullptr;
}

void unattended_warning(Session& session, std::string_view text, bool pointer) {
  UnattendedRun* run = session.program.unattended;
  // Text after the first NUL is ignored; without a NUL, find() gives npos and the whole text
  // counts.
  const std::string reason = trimmed(text.substr(0, text.find('\0')));
  if (run == nullptr || reason.empty()) return;
  const std::string line = run->entry_.empty() ? reason : run->entry_ + ": " + reason;
  text_window_write(session, line);
  if (session.program.log.is_open()) session.program.log.write_line(line);
  // A pointer text is kept when it is the entry's first reason, and leave_out() then does not use
  // its fallback.
  if (!pointer || run->reasons_.empty()) run->reasons_.push_back(reason);
}

void unattended_note(Session& session, std::string_view text) {
  const UnattendedRun* run = session.program.unattended;
  const std::string line = run == nullptr || run->entry_.empty()
                               ? std::string(text)
                               : run->entry_ + ": " + std::string(text);
  text_window_write(session, line);
  if (session.program.log.is_open()) session.program.log.write_line(line);
}

void list_refusal(Session& session, std::string_view line) {
  if (is_unattended(session)) return unattended_warning(session, line);
  text_window_write(session, line);
}

void list_refusal_message(Session& session, int n) {
  if (n <= 0) return;
  if (is_unattended(session))
    return unattended_warning(session, platform::utf8_to_latin1(get_message_utf8(session, n)));
  console_write_msg(session, n);
}

}  // namespace wyndra
