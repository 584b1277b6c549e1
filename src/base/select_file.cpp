#include "base/select_file.h"

#include <algorithm>
#include <filesystem>

#include "base/catalogue.h"
#include "base/file_kinds.h"
#include "base/folder_paths.h"
#include "base/session.h"
#include "base/text_output.h"
#include "base/unattended_run.h"
#include "base/warnings.h"
#include "platform/file_chooser.h"

namespace wyndra {
namespace {

namespace fs = std::filesystem;

constexpr int kNameTooLong = 400;
constexpr std::size_t kComparedExtension = 4;  // ".MND": dot and three letters

char lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
char upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Files made on Windows mix ".PAY" and ".pay": offer both spellings.
std::string patterns_in_both_cases(std::string_view patterns) {
  std::string result;
  std::size_t start = 0;
  while (start <= patterns.size()) {
    std::size_t end = patterns.find(';', start);
    if (end == std::string_view::npos) end = patterns.size();
    const std::string pattern(patterns.substr(start, end - start));
    std::string upper_case = pattern;
    std::transform(upper_case.begin(), upper_case.end(), upper_case.begin(), upper);
    if (!result.empty()) result += ';';
    result += pattern;
    if (upper_case != pattern) result += ';' + upper_case;
    start = end + 1;
  }
  return result;
}

void refresh_current_folder(Session& session) {
  std::error_code ec;
  const fs::path cwd = fs::current_path(ec);
  session.program.current_folder = ec ? std::string() : cwd.string();
  session.program.current_folder_length = static_cast<int>(session.program.current_folder.size());
}

// The caller's name from its first non-blank character to its last character
// that is neither blank nor NUL.
std::string left_adjusted(std::string_view name) {
  const std::size_t first = name.find_first_not_of(' ');
  if (first == std::string_view::npos || name.front() == '\0') return {};
  std::size_t last = name.size();
  while (last > first && (name[last - 1] == ' ' || name[last - 1] == '\0')) --last;
  return std::string(name.substr(first, last - first));
}

// The extension from the first dot of the name against the caller's
// default, ignoring case; a name without a dot is taken as it is.
bool extension_matches(std::string_view name, std::string_view default_extension) {
  const std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) return true;
  std::size_t n = default_extension.find_last_not_of(' ');
  n = n == std::string_view::npos ? 0 : std::min(n + 1, kComparedExtension);
  for (std::size_t i = 0; i < n; ++i) {
    const char have = dot + i < name.size() ? name[dot + i] : ' ';
    if (lower(have) != lower(default_extension[i])) return false;
  }
  return true;
}

// The name to offer in the chooser: a name naming an existing file of the
// folder in other letters is offered as the file is spelled on disk, since
// the system opens it by that name and the chooser compares exactly.
std::string offered_on_disk(const std::string& folder, const std::string& offered) {
  if (offered.empty() || !is_bare_name(offered)) return offered;
  const std::optional<std::string> found = find_file_ignoring_case(folder, offered);
  return found ? fs::path(*found).filename().string() : offered;
}

}  // namespace

void select_file(Session& session, int kind, int mode, std::string& file_name, int capacity,
                 int& name_length, std::string_view default_extension, int preset, int& status,
                 bool explain_other_kind) {
  cc_GetLastError(session);
  const int entry_status = status;
  status = 0;

  std::string offered;
  if (preset == 1 && name_length != 0) {
    offered = capacity > 0 ? left_adjusted(file_name) : std::string();
    if (!offered.empty()) file_name = offered;
    name_length = static_cast<int>(offered.size());
  }

  const FileKind& row = file_kind(kind);
  // Nobody chooses in a batch: the chooser counts as cancelled, and the
  // entry says which file it lacked.
  if (is_unattended(session)) {
    file_name.clear();
    name_length = 0;
    status = -1;
    unattended_warning(session,
                       std::string(row.description) + ": no file chosen in a batch" +
                           (offered.empty() ? std::string() : " (" + offered + ")"),
                       true);
    return;
  }
  platform::FileRequest request;
  request.save = mode != 1;
  request.filters.push_back({std::string(row.description), patterns_in_both_cases(row.pattern)});
  const std::string program_pattern = program_file_path(session, row.pattern);

  for (;;) {
    refresh_current_folder(session);
    if (row.starts_in_program_folder) {
      request.start_folder = session.program.program_folder;
      request.default_name.clear();
    } else {
      request.start_folder = session.program.current_folder;
      request.default_name = offered_on_disk(request.start_folder, offered);
    }
    const std::optional<std::string> chosen = session.host.file_chooser().choose(request);
    cc_GetLastError(session);

    std::error_code ec;
    fs::path path;
    if (chosen && !chosen->empty()) path = fs::absolute(*chosen, ec).lexically_normal();
    text_window_write(session, chosen ? path.string()
                                      : (row.starts_in_program_folder ? program_pattern : offered));
    file_name.clear();
    std::string bare = path.filename().string();
    // The chosen file's folder becomes the working folder, where callers open
    // it by its bare name; a folder that cannot be entered fails the choice.
    if (!bare.empty()) {
      fs::current_path(path.parent_path(), ec);
      if (ec) {
        set_os_error(session, ec.value());
        // A name was given: the user is told why it is not taken.
        show_error_text(session, "Folder cannot be opened: " + path.parent_path().string() + ": " +
                                     ec.message());
        status = -1;
        name_length = 0;
        cc_GetLastError(session);
        return;
      }
    }
    if (bare.empty()) {
      text_window_write(session, "No file name specified");
      status = -1;
      name_length = 0;
      cc_GetLastError(session);
      return;
    }
    refresh_current_folder(session);

    name_length = static_cast<int>(bare.size());
    offered = path.string();  // asked again, the dialog shows the refused name
    if (name_length > capacity - 4 && entry_status != -99) {
      // The name and how long a name may be: the message alone does not say
      // what to shorten, nor by how much.
      show_error_text(session, message_with_field(session, kNameTooLong,
                                                  bare + " (" + std::to_string(name_length) +
                                                      " characters, at most " +
                                                      std::to_string(capacity - 4) + ")"));
      continue;
    }
    file_name = bare.substr(0, static_cast<std::size_t>(std::max(capacity, 0)));
    text_window_write(session, file_name);
    if (row.extension_check && !extension_matches(file_name, default_extension)) {
      if (!explain_other_kind) continue;
      const std::string_view extension =
          default_extension.substr(0, default_extension.find_last_not_of(' ') + 1);
      show_error_text(session, file_name + " is not one of the " + std::string(row.description) +
                                   ": a name ending in " + std::string(extension) +
                                   " is expected.");
      continue;
    }
    cc_GetLastError(session);
    return;
  }
}

}  // namespace wyndra
