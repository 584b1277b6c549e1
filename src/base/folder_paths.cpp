/*
 * Builds the paths of the program's own files from the folders kept in the session's ProgramState.
 * choose_writable_folder stores its pick there and writable_file_path reads it back, so the choice
 * has to come first to have an effect. The folder search at the end uses no session and reports
 * failure through its result, not by throwing.
 */
#include "base/folder_paths.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "base/session.h"

namespace wyndra {
namespace {

// Folds ASCII letters only, whatever the locale; bytes of accented letters must match exactly.
char lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return lower(x) == lower(y); });
}

// An empty folder gives the name alone, hence a path relative to the current directory. "/data"
// and "/data/" both give "/data/x" for "x".
std::string join(const std::string& folder, std::string_view name) {
  if (folder.empty()) return std::string(name);
  std::string path = folder;
  if (path.back() != '/') path += '/';
  path += name;
  return path;
}

}  // namespace

std::string program_file_path(const Session& session, std::string_view name) {
  return join(session.program.program_folder, name);
}

int choose_writable_folder(Session& session) {
  ProgramState& program = session.program;
  platform::FileSystem& disk = session.host.file_system();
  if (disk.can_write(program.program_folder)) {
    program.writable_folder = program.program_folder;
    return 0;
  }
  platform::SystemServices& system = session.host.system();
  const std::optional<std::string> state_home = system.environment("XDG_STATE_HOME");
  std::string folder;
  // An unset, empty or relative value falls through to HOME.
  if (state_home && state_home->starts_with('/')) {
    folder = join(*state_home, "wyndra");
  } else {
    const std::optional<std::string> home = system.environment("HOME");
    if (!home || home->empty()) {
      // Plain text: nothing here expands the tilde.
      program.writable_folder = "~/.local/state/wyndra";
      return ENOENT;  // no home folder to put it in
    }
    folder = join(*home, ".local/state/wyndra");
  }
  program.writable_folder = folder;
  // Cleared so that a value left by an earlier call is not reported as the reason; EACCES stands
  // in when the failure sets none.
  errno = 0;
  if (!disk.make_folders(folder) || !disk.can_write(folder)) return errno != 0 ? errno : EACCES;
  return 0;
}

std::string writable_file_path(const Session& session, std::string_view name) {
  const ProgramState& program = session.program;
  return join(program.writable_folder.empty() ? program.program_folder : program.writable_folder,
              name);
}

std::string scratch_folder() {
  std::error_code ec;
  // The error_code overload reports a bad TMPDIR instead of throwing.
  const std::filesystem::path folder = std::filesystem::temp_directory_path(ec);
  return ec ? std::string("/tmp") : folder.string();
}

// Two dots are refused anywhere, so "a..b" fails too.
bool is_bare_name(std::string_view name) {
  return !name.empty() && name.find('/') == std::string_view::npos &&
         name.find('\\') == std::string_view::npos && name.find("..") == std::string_view::npos;
}

std::optional<std::string> find_file_ignoring_case(const std::string& folder,
                                                   std::string_view name) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const std::string exact = join(folder, name);
  if (fs::is_regular_file(exact, ec)) return exact;
  std::optional<std::string> found;
  // An empty path cannot be iterated, so "." stands for it; results are still joined to folder as
  // given.
  const fs::path where = folder.empty() ? fs::path(".") : fs::path(folder);
  for (fs::directory_iterator it(where, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string entry = it->path().filename().string();
    if (!equal_ignoring_case(entry, name) || !it->is_regular_file(ec)) continue;
    if (found) return std::nullopt;  // two candidates: neither is "the" file
    found = join(folder, entry);
  }
  return found;
}

}  // namespace wyndra
