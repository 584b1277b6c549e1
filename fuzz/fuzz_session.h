#pragma once

#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "base/session.h"
#include "platform/fake/fake_host.h"

namespace wyndra::fuzz {

// A fresh session on the scripted host for one input. It works in a scratch
// folder of the process, emptied for each input, which is also its program
// folder and holds its log; the working folder is put back afterwards.
// Its higher layers are connected as the program connects them, so that what
// a reader hands upward (a drawing, the 3D scene, Create Payout) runs too.
// Dialogs with no script end with Cancel, and file choosers with no answer
// queued are cancelled.
class FuzzSession {
 public:
  FuzzSession();
  ~FuzzSession();
  FuzzSession(const FuzzSession&) = delete;
  FuzzSession& operator=(const FuzzSession&) = delete;

  // Writes bytes as a file of the working folder; returns its full path.
  std::string write_file(std::string_view name, std::string_view bytes) const;
  const std::string& folder() const;

  platform::fake::FakeHost host;
  Session session{host};

 private:
  std::filesystem::path saved_cwd_;
};

// Queues `count` answers of a user who goes along with every dialog: a value
// prompt is given 0 where it is empty and taken, the feed rate dialog is left
// with Cancel (the rates as configured), a Yes/No question is answered No, a
// list takes its first row, and any other dialog is closed with OK.
void answer_dialogs_plainly(platform::fake::FakeHost& host, int count);

// Queues a click on the control (or button) of that id in the next dialog.
void click_in_next_dialog(platform::fake::FakeHost& host, int id);

// The separator of the files of a multi-file input: a line of its own.
inline constexpr std::string_view kPartSeparator = "\n~~~~~\n";

// Cuts an input into exactly `count` parts at the first count - 1 separators;
// the parts that have none are empty.
std::vector<std::string_view> split_input(std::string_view input, std::size_t count);

// The first byte of an input as a small choice (0..choices-1) and the rest:
// lets one target pick a mode, a file kind or a machine type from the input.
struct Choice {
  int value = 0;
  std::string_view rest;
};
Choice take_choice(std::string_view input, int choices);

// The file a reader opens by a name it takes from a line of its input (the
// mandrel named on a payout's second line): the line's text from `column`
// (0-based), at most `width` characters, trimmed; `fallback` where that is
// no bare name or is one of the names the target writes itself.
std::string named_file(std::string_view input, int line, std::size_t column, std::size_t width,
                       std::string_view fallback, std::initializer_list<std::string_view> taken);

}  // namespace wyndra::fuzz
