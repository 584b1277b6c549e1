#include "base/folder_paths.h"

#include <algorithm>
#include <filesystem>

#include "base/session.h"

namespace wyndra {
namespace {

char lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return lower(x) == lower(y); });
}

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
