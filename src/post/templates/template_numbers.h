#pragma once

#include <array>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "base/edit_format.h"

namespace wyndra {

struct Session;

// Edit formats compiled once per text, so that the point loop never compiles
// a format again. A format that does not compile is remembered as such.
class FormatCache {
 public:
  FormatCache() = default;
  // Moving keeps the map's nodes, which the recent entries view; a copy would not.
  FormatCache(FormatCache&&) = default;
  FormatCache& operator=(FormatCache&&) = default;
  FormatCache(const FormatCache&) = delete;
  FormatCache& operator=(const FormatCache&) = delete;

  // A compiled format, and its one field where it is no more than that.
  struct Entry {
    EditFormat format;
    std::optional<EditFormat::SingleField> single;
  };

  const EditFormat* get(std::string_view format) {
    const Entry* entry = find(format);
    return entry ? &entry->format : nullptr;
  }
  // nullptr when the format does not compile.
  const Entry* find(std::string_view format);
  void clear() {
    formats_.clear();
    recent_ = {};
    recent_count_ = 0;
    recent_next_ = 0;
  }

 private:
  std::map<std::string, std::optional<Entry>, std::less<>> formats_;
  // The point loop asks for the same few formats over and over: the last
  // ones compiled are compared first (their texts view the map's keys).
  struct Recent {
    std::string_view text;
    const Entry* entry = nullptr;
  };
  static constexpr std::size_t kRecent = 8;
  std::array<Recent, kRecent> recent_{};
  std::size_t recent_count_ = 0;
  std::size_t recent_next_ = 0;
};

// The text a template field receives for a number: the value written with
// the edit format into a 40-character field; a leading "." gains a "0"
// (".5" -> "0.5", "-.5" -> "-0.5"); with "$KILL-WHITE-SPACE" 1 the leading
// blanks go, otherwise the value stays right-aligned in its field. Trailing
// blanks are always dropped. "mgrep_ERR1" when the value cannot be written.
// A value too wide for its field gives no text: its format and value are
// kept in the run (overflow_format, overflow_value) for the expander to report.
std::string replace_token_real(Session& session, double value, std::string_view format);
std::string replace_token_int(Session& session, long long value, std::string_view format);
// The same texts appended to out.
void append_token_real(Session& session, double value, std::string_view format, std::string& out);
void append_token_int(Session& session, long long value, std::string_view format, std::string& out);
// Room for the text of any number field and the brackets around it: 40
// characters and a zero before a leading point ("-0.5") at most, with room
// to spare.
inline constexpr std::size_t kNumberTextRoom = 48;

// A single Fw.d or Iw field's text with its blanks squeezed out, written at
// `at` (room for kNumberTextRoom characters): where it ends. nullptr where
// put_token_real or put_token_int must write it (a value that does not fit,
// a field too wide), with nothing written that counts.
char* put_squeezed_field(const EditFormat::SingleField& field, double value, char* at);
char* put_squeezed_field(const EditFormat::SingleField& field, long long value, char* at);

// The same texts written at `at`, which has room for kNumberTextRoom
// characters, with the format's entry found beforehand (nullptr: the format
// does not compile; format is the text it was found by): where they end.
char* put_token_real(Session& session, double value, const FormatCache::Entry* entry,
                     std::string_view format, char* at);
char* put_token_int(Session& session, long long value, const FormatCache::Entry* entry,
                    std::string_view format, char* at);

}  // namespace wyndra
