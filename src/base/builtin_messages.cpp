/*
 * Serves the built-in texts out of a message file embedded as bytes. The first lookup parses it
 * into a table indexed by message number, and later ones only read that table. The returned views
 * point into the embedded bytes, so they stay valid for the whole run, but no NUL ends them.
 */
#include "base/builtin_messages.h"

#include <array>
#include <cstddef>

#include "base/catalogue.h"

extern const unsigned char embedded_messages_en[];
extern const std::size_t embedded_messages_en_size;

namespace wyndra {
namespace {

using MessageTable = std::array<std::string_view, kMessageCount + 1>;

// messages_en.txt holds one text a line as "NNNNN|text|": the bars keep the
// leading and trailing blanks of a text visible and exact.
MessageTable parse_messages() {
  MessageTable table{};
  const std::string_view data(reinterpret_cast<const char*>(embedded_messages_en),
                              embedded_messages_en_size);
  std::size_t start = 0;
  while (start < data.size()) {
    std::size_t end = data.find('\n', start);
    if (end == std::string_view::npos) end = data.size();
    std::string_view line = data.substr(start, end - start);
    start = end + 1;
    // Without this a CRLF line would fail the closing bar test below.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.size() < 7 || line[5] != '|' || line.back() != '|') continue;
    int number = 0;
    bool digits = true;
    for (char c : line.substr(0, 5)) {
      if (c < '0' || c > '9') digits = false;
      number = number * 10 + (c - '0');
    }
    if (!digits || number < 1 || number > kMessageCount) continue;
    // "00012|Yes|" has 10 characters: 6 go before the text and 1 after it, leaving 3. A repeated
    // number keeps its last text.
    table[static_cast<std::size_t>(number)] = line.substr(6, line.size() - 7);
  }
  return table;
}

}  // namespace

std::string_view builtin_message_text(int n) {
  static const MessageTable table = parse_messages();
  if (n < 1 || n > kMessageCount) return {};
  return table[static_cast<std::size_t>(n)];
}

}  // namespace wyndra
