#pragma once

#include <array>
#include <string>
#include <string_view>

namespace wyndra {

struct Session;

inline constexpr int kMessageCount = 2000;        // language tables cover 1..2000
inline constexpr int kMessageUnits = 80;          // a message text is at most 80 units
inline constexpr int kLanguagePoolUnits = 64000;  // units of a language file that are used

// The loaded language: built-in English texts or a language file over them.
struct CatalogueState {
  int language_mode = 1;         // 1 built-in English, 2 a language file is loaded
  int show_msg_numbers = 0;      // 1: built-in texts carry "N!" before them
  std::u16string language_pool;  // the language file as read, at most 64,000 units
  std::array<int, kMessageCount + 1> message_offsets{};  // 1-based positions in the pool
  std::array<int, kMessageCount + 1> message_lengths{};  // units of each text
  std::string custom_message_text;                       // the text of message -1 (Latin-1)
};

// Message N (or -1) as exactly 80 UTF-16 units: the text, then NUL units.
// All NUL means there is no text.
std::u16string get_message_text(const Session& session, int n);
// The same text for the host's widgets: UTF-8, without the NUL padding.
std::string get_message_utf8(const Session& session, int n);
// Message N as a Latin-1 line naming the field behind it: "<text>: <field>",
// trailing blanks of the text dropped.
std::string message_with_field(const Session& session, int n, std::string_view field);

// The built-in text of message N, blank-padded to 80 Latin-1 characters, with
// "N!" before it when numbers are shown. Blanks for a number without text.
std::string catalogue_text_english(const Session& session, int n);

// Loads the language tables. mode 0: start-up, takes "/lang" from the command
// line; 1: built-in English; -1: the user chooses a language file. "/nostr"
// is read again on every call. The caller rebuilds the menu afterwards.
void load_language(Session& session, int mode);

// "Export Strings": writes every built-in text to LANG1.TXT as a translation
// template, and the NC template field names to LOGI.TXT, in the working folder.
void dumpmenu(Session& session);

}  // namespace wyndra
