#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace wyndra {

struct Session;

// A run nobody watches: a batch of parameter files. While one is open on
// the session a warning opens no box, which nobody would answer: its text
// goes to the text window and the log under the name of the entry in work,
// and is kept as a reason that entry gave. At its end the run lists every
// entry it left out, and why, and every entry it wrote with a warning, and
// which.
//
//   UnattendedRun run(session);
//   run.start_entry("pipe1.par");
//   ... the entry's design: its warnings are kept, not shown ...
//   if (failed) run.leave_out("no payout file written");
//   else run.written();
//   ... once the run is over:
//   list_run_end(session, run);
class UnattendedRun {
 public:
  explicit UnattendedRun(Session& session);
  UnattendedRun(const UnattendedRun&) = delete;
  UnattendedRun& operator=(const UnattendedRun&) = delete;
  ~UnattendedRun();

  // The entry now in work; it has given no reason yet.
  void start_entry(std::string name);
  // Leaves the entry in work out with the reasons it gave, or with the
  // fallback when it gave none.
  void leave_out(std::string_view fallback);
  // The entry in work was written; the warnings it gave, if any, are kept
  // for the end list.
  void written();
  // Stops the run: warnings open their boxes again.
  void close();

  struct EntryReasons {
    std::string entry;
    std::vector<std::string> reasons;
  };
  const std::vector<EntryReasons>& left_out() const { return left_out_; }
  const std::vector<EntryReasons>& written_with_warnings() const { return warned_; }

 private:
  friend void unattended_warning(Session& session, std::string_view text, bool pointer);
  friend void unattended_note(Session& session, std::string_view text);

  Session& session_;
  bool open_ = true;
  UnattendedRun* outer_ = nullptr;
  std::string entry_;
  std::vector<std::string> reasons_;
  std::vector<EntryReasons> left_out_;
  std::vector<EntryReasons> warned_;
};

// Writes the entries a run left out, each with its reasons, to the text
// window, then those it wrote with a warning, each with its warnings; no
// list when it has no entry.
void list_run_end(Session& session, const UnattendedRun& run);

// Whether an unattended run is open on the session.
bool is_unattended(const Session& session);

// A warning's text in an unattended run, in place of its box: to the text
// window and the log after the entry's name, and kept as a reason. A box
// that only points to the text window (pointer) adds no reason to an entry
// that has given one.
void unattended_warning(Session& session, std::string_view text, bool pointer = false);

// A choice the run made that a user would have made (no reason to leave the
// entry out): to the text window and the log after the entry's name.
void unattended_note(Session& session, std::string_view text);

// A refusal its caller lists in the text window rather than in a box: the
// line as it stands (or catalogue message n); in an unattended run as
// unattended_warning tells it, under the entry's name and in the log.
void list_refusal(Session& session, std::string_view line);
void list_refusal_message(Session& session, int n);

}  // namespace wyndra
