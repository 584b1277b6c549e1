/*
 * Finds the text of a message and converts it for its users. get_message_text fills a zeroed field
 * from the custom text, the loaded language pool or the built-in English, in that order of choice;
 * the UTF-8 and Latin-1 forms cut that field at its first NUL. The session is only read here.
 */
#include "base/catalogue.h"

#include <algorithm>

#include "base/builtin_messages.h"
#include "base/edit_format.h"
#include "base/session.h"
#include "platform/text_encoding.h"

namespace wyndra {
namespace {

std::string_view without_trailing_blanks(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// Widens Latin-1 characters unit for unit into the start of an 80-unit field.
void widen_into(std::u16string& field, std::string_view latin1) {
  const std::size_t count = std::min<std::size_t>(latin1.size(), kMessageUnits);
  // The cast keeps characters above 127 from being sign-extended: 0xE9 must become U+00E9, not
  // U+FFE9.
  for (std::size_t i = 0; i < count; ++i) field[i] = static_cast<unsigned char>(latin1[i]);
}

}  // namespace

std::string catalogue_text_english(const Session& session, int n) {
  std::string text;
  if (session.program.catalogue.show_msg_numbers == 1) {
    text = format_int("(I0)", n).value_or(std::string());
    text += '!';
  }
  text += builtin_message_text(n);
  // Pads and also cuts: a shown "12!" takes three of the 80 characters, so a text longer than 77
  // loses its end.
  text.resize(kMessageUnits, ' ');
  return text;
}

std::u16string get_message_text(const Session& session, int n) {
  std::u16string field(kMessageUnits, u'\0');
  const CatalogueState& catalogue = session.program.catalogue;
  if (n == -1) {
    widen_into(field, without_trailing_blanks(catalogue.custom_message_text));
    return field;
  }
  if (n < 1) return field;
  if (n <= kMessageCount) {
    const auto index = static_cast<std::size_t>(n);
    const int offset = catalogue.message_offsets[index];
    const int length = std::min(catalogue.message_lengths[index], kMessageUnits);
    // A zero offset or length means the language has no entry, and the English text below is used
    // instead.
    if (offset > 0 && length > 0) {
      const auto first = static_cast<std::size_t>(offset - 1);
      // An offset beyond the pool leaves the field all NUL, without turning to English; a text
      // running over the pool's end is shortened by substr.
      if (first < catalogue.language_pool.size()) {
        const std::u16string_view text =
            std::u16string_view(catalogue.language_pool).substr(first, length);
        std::copy(text.begin(), text.end(), field.begin());
      }
      return field;
    }
  }
  // Numbers above kMessageCount also arrive here: they have no text, but give "2001!" when numbers
  // are shown.
  widen_into(field, without_trailing_blanks(catalogue_text_english(session, n)));
  return field;
}

std::string get_message_utf8(const Session& session, int n) {
  std::u16string text = get_message_text(session, n);
  // A text of the full 80 units has no NUL, so npos means keep it whole.
  const auto end = text.find(u'\0');
  if (end != std::u16string::npos) text.resize(end);
  return platform::utf16_to_utf8(text);
}

std::string message_with_field(const Session& session, int n, std::string_view field) {
  std::u16string text = get_message_text(session, n);
  const auto end = text.find(u'\0');
  if (end != std::u16string::npos) text.resize(end);
  while (!text.empty() && text.back() == u' ') text.pop_back();
  return platform::utf16_to_latin1(text) + ": " + std::string(field);
}

}  // namespace wyndra
