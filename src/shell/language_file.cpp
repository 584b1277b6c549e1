#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "base/catalogue.h"
#include "base/folder_paths.h"
#include "base/select_file.h"
#include "base/session.h"
#include "base/text_output.h"
#include "base/warnings.h"

namespace wyndra {
namespace {

constexpr std::size_t kLongestSwitchText = 30;
constexpr int kLanguageFileKind = 36;
constexpr int kLanguageNameCapacity = 30;
constexpr int kErrorOpeningFile = 257;

// The value after the first `name` on the command line. Switches and values
// longer than 30 characters are not recognised; the scan goes on past them.
std::optional<std::string> switch_value(const std::vector<std::string>& arguments,
                                        std::string_view name) {
  for (std::size_t k = 1; k + 1 < arguments.size(); ++k) {
    const std::string& candidate = arguments[k];
    const std::string& value = arguments[k + 1];
    if (candidate.size() <= kLongestSwitchText && candidate == name &&
        value.size() <= kLongestSwitchText)
      return value;
  }
  return std::nullopt;
}

// "/nostr" with any capitalisation of "yes", or a longer value beginning so.
int numbers_shown(const std::vector<std::string>& arguments) {
  const std::optional<std::string> value = switch_value(arguments, "/nostr");
  if (!value || value->size() < 3) return 0;
  std::string head = value->substr(0, 3);
  for (char& c : head)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return head == "yes" ? 1 : 0;
}

// Reads up to 64,000 little-endian UTF-16 units; a final odd byte is ignored.
bool read_language_pool(const std::string& path, std::u16string& pool) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  std::vector<unsigned char> bytes(2 * static_cast<std::size_t>(kLanguagePoolUnits));
  const std::size_t count = std::fread(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
  pool.clear();
  pool.reserve(count / 2);
  for (std::size_t i = 0; i + 1 < count; i += 2)
    pool.push_back(static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8)));
  return true;
}

// Finds the text of every message: the first "NNNNN," anywhere in the pool,
// then the units up to the next CR LF. A key without a CR LF after it, or an
// empty text, leaves the built-in text in force. One pass over the pool finds
// every key at its first place, where a search per message would read the
// whole pool two thousand times.
void index_language_pool(CatalogueState& catalogue) {
  const std::u16string_view pool = catalogue.language_pool;
  constexpr std::size_t kKeyUnits = 6;  // five digits and the comma
  const auto digit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
  for (std::size_t at = 0; at + kKeyUnits <= pool.size(); ++at) {
    if (pool[at + 5] != u',') continue;
    int n = 0;
    bool key = true;
    for (std::size_t k = at; k < at + 5 && key; ++k) {
      key = digit(pool[k]);
      n = n * 10 + (pool[k] - u'0');
    }
    if (!key || n < 1 || n > kMessageCount) continue;
    const auto index = static_cast<std::size_t>(n);
    if (catalogue.message_offsets[index] != 0) continue;  // not its first place
    const std::size_t text_start = at + kKeyUnits;
    catalogue.message_offsets[index] = static_cast<int>(text_start) + 1;
    if (text_start >= pool.size()) continue;
    const std::size_t line_end = pool.find(u"\r\n", text_start);
    if (line_end == std::u16string_view::npos) continue;
    catalogue.message_lengths[index] =
        static_cast<int>(std::min<std::size_t>(line_end - text_start, kMessageUnits));
  }
}

void use_builtin_lengths(Session& session) {
  auto& lengths = session.program.catalogue.message_lengths;
  for (int n = 1; n <= kMessageCount; ++n) {
    const std::string text = catalogue_text_english(session, n);
    const std::size_t last = text.find_last_not_of(' ');
    lengths[static_cast<std::size_t>(n)] =
        last == std::string::npos ? 0 : static_cast<int>(last + 1);
  }
}

}  // namespace

void load_language(Session& session, int mode) {
  CatalogueState& catalogue = session.program.catalogue;
  catalogue.language_mode = mode;
  catalogue.message_offsets.fill(0);
  catalogue.message_lengths.fill(0);
  catalogue.language_pool.clear();
  catalogue.show_msg_numbers = numbers_shown(session.program.arguments);

  std::string folder = session.program.program_folder;
  std::string file_name;
  if (mode == 0) {
    catalogue.language_mode = 1;
    if (const auto value = switch_value(session.program.arguments, "/lang")) {
      catalogue.language_mode = 2;
      file_name = *value;
      text_window_write(session, "-");
      text_window_write(session, "/lang " + program_file_path(session, file_name));
    }
  } else if (mode == -1) {
    int name_length = 0;
    int status = 0;
    select_file(session, kLanguageFileKind, 1, file_name, kLanguageNameCapacity, name_length,
                ".TXT", 0, status);
    if (status == 0 && name_length > 0) {
      catalogue.language_mode = 2;
      // The file the user chose, in the folder it was chosen from.
      folder = session.program.current_folder;
    } else {
      catalogue.language_mode = 1;
    }
  } else {
    catalogue.language_mode = 1;
  }

  if (catalogue.language_mode == 2) {
    // The name comes from outside: it must name a file of that folder only.
    std::optional<std::string> path;
    if (is_bare_name(file_name)) path = find_file_ignoring_case(folder, file_name);
    if (path && read_language_pool(*path, catalogue.language_pool)) {
      index_language_pool(catalogue);
      return;
    }
    catalogue.language_mode = 1;
    console_write_msg(session, kErrorOpeningFile);
    text_window_write(session, folder.empty() ? file_name : folder + "/" + file_name);
    warning_beep(session);
  }
  use_builtin_lengths(session);
}

}  // namespace wyndra
