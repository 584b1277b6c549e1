/*
 * Settles on a mandrel file name and opens it, looping through chooser and retry question until a
 * file opens or the user gives up. The name lives in the session, so a choice made here outlasts
 * the call, even when opening fails.
 */
#include "mandrel/mandrel_output.h"

#include "base/file_save.h"
#include "base/folder_paths.h"
#include "base/question_dialog.h"
#include "base/select_file.h"
#include "base/session.h"
#include "base/warnings.h"

namespace wyndra {
namespace {

constexpr int kNameCapacity = 30;
constexpr std::size_t kShortestName = 5;

std::string left_adjusted(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

bool open_mandrel_output(Session& session, bool ask, int retry_message, FileSave& out,
                         std::string& name) {
  std::string& current = session.mandrel.mandrel_file_name;
  for (;;) {
    current = left_adjusted(current);
    // A name that carries a folder goes to the chooser even when ask is false.
    if (current.empty() || ask || !is_bare_name(current)) {
      int length = static_cast<int>(current.size());
      int status = 0;
      select_file(session, 2, 0, current, kNameCapacity, length, ".MND", 1, status);
      if (status < 0 || current.size() < kShortestName) {
        if (retry_message == 0) return false;
        int answer = 0;
        ask_yes_no(session, retry_message, answer, 0);
        if (answer != 1) return false;
        // Without this, a short choice such as "ABC" would pass as a bare name next time round and
        // be opened unasked.
        ask = true;
        continue;
      }
    }
    if (!out.open(current)) {
      file_warning_box(session, 59, current);  // "Error opening mandrel file"
      if (retry_message == 0) return false;
      // Forces the chooser, since the same name would otherwise be tried again without end.
      ask = true;
      continue;
    }
    name = current;
    return true;
  }
}

}  // namespace wyndra
