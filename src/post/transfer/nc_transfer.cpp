// "Transfer NC To Winder": starts the transfer program the machine
// configuration names, with its command line, and waits until it ends. The
// program is started from an argument vector, never through a shell, and
// only after the user has seen it and agreed.

#include "post/transfer/nc_transfer.h"

#include <string>

#include "base/catalogue.h"
#include "base/question_dialog.h"
#include "base/select_file.h"
#include "base/session.h"
#include "base/text_output.h"
#include "base/warnings.h"
#include "post/post_commands.h"

namespace wyndra {
namespace {

constexpr int kKindTransfer = 30;  // "File to transfer to Winder"
constexpr int kNameCapacity = 30;
constexpr int kCustomMessage = -1;
constexpr std::size_t kQuestionLength = 80;
constexpr int kYes = 1;
// An exit status of -1 as the system reads it.
constexpr int kExitMinusOne = 255;

std::string_view trim_right(std::string_view text) {
  const std::size_t last = text.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

std::string_view trim(std::string_view text) {
  text = trim_right(text);
  return text.substr(std::min(text.size(), text.find_first_not_of(' ')));
}

// A command line as the question shows it: arguments holding blanks in quotes.
std::string shown(const std::vector<std::string>& argv) {
  std::string text;
  for (const std::string& arg : argv) {
    if (!text.empty()) text += ' ';
    const bool quote = arg.empty() || arg.find(' ') != std::string::npos;
    text += quote ? "\"" + arg + "\"" : arg;
  }
  return text;
}

// Shows the program and its arguments and asks whether to start it.
bool user_agrees(Session& session, const std::vector<std::string>& argv) {
  text_window_write(session, "NC transfer program: " + argv[0]);
  for (std::size_t i = 1; i < argv.size(); ++i)
    text_window_write(session, "  argument " + std::to_string(i) + ": " + argv[i]);
  std::string question = "Run " + shown(argv) + " ?";
  if (question.size() > kQuestionLength)
    question = question.substr(0, kQuestionLength - 5) + "... ?";
  session.program.catalogue.custom_message_text = question;
  int answer = 0;
  ask_yes_no(session, kCustomMessage, answer, 0);
  if (answer != kYes) text_window_write(session, "NC transfer program not started");
  return answer == kYes;
}

}  // namespace

std::vector<std::string> split_command_line(std::string_view line) {
  std::vector<std::string> args;
  std::string word;
  bool in_word = false;
  bool quoted = false;
  for (const char c : line) {
    if (c == '"') {
      quoted = !quoted;
      in_word = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (in_word) args.push_back(word);
      word.clear();
      in_word = false;
    } else {
      word += c;
      in_word = true;
    }
  }
  if (in_word) args.push_back(word);
  return args;
}

void transfer_nc_program(Session& session) {
  const SmValues& sm = session.post.sm;
  if (sm.nc_transfer_mode == 0) {
    text_window_write(session, "No transfer mode configured");
    return;
  }
  if (sm.nc_transfer_mode == 1) {
    // The chosen file only sets the working folder the program starts in.
    std::string name;
    int length = 0;
    int status = 0;
    select_file(session, kKindTransfer, 1, name, kNameCapacity, length, ".prg", 0, status);
  }
  const std::string program(trim_right(sm.nc_transfer_prg));
  const std::string cannot_find = "Cannot find " + std::string(trim(sm.nc_transfer_prg));
  if (trim(program).empty()) {
    show_error_text(session, cannot_find);
    return;
  }
  std::vector<std::string> argv{program};
  for (std::string& arg : split_command_line(trim_right(sm.nc_transfer_cmd_ln)))
    argv.push_back(std::move(arg));
  if (!user_agrees(session, argv)) return;
  const int status = session.host.processes().start(argv, true);
  if (status == -1 || status == kExitMinusOne) show_error_text(session, cannot_find);
}

}  // namespace wyndra
