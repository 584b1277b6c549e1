#include "base/warnings.h"

#include <cerrno>

#include "base/catalogue.h"
#include "base/named_file_warnings.h"
#include "base/session.h"
#include "base/text_output.h"
#include "base/unattended_run.h"
#include "platform/text_encoding.h"

namespace wyndra {
namespace {

// Boxes that only send the user to the text window for the errors listed
// there: "Read Wyndra Text Window for errors and warnings", "Error(s), Read
// text window".
bool points_to_text_window(int n) {
  return n == 437 || n == 694;
}

}  // namespace

void warning_box_by_number(Session& session, int n) {
  if (is_unattended(session)) {
    if (n > 0)
      unattended_warning(session, platform::utf8_to_latin1(get_message_utf8(session, n)),
                         points_to_text_window(n));
    return;
  }
  console_write_msg(session, n);
  session.host.dialogs().message_box(get_message_utf8(session, n), get_message_utf8(session, 311));
}

void show_error_text(Session& session, std::string_view text) {
  if (is_unattended(session)) return unattended_warning(session, text);
  // The caller's text goes to the text window as it stands, blanks and all.
  if (!text.empty()) {
    std::u16string line = platform::latin1_to_utf16(text);
    if (!(line.size() >= 2 && line.ends_with(u"\r\n"))) {
      line += u"\r\n";
      line.push_back(u'\0');
    }
    if (!session.host.text_window().write_units(line)) set_os_error(session, EIO);
  }
  const std::string_view shown = text.substr(0, text.find('\0'));
  session.host.dialogs().message_box(platform::latin1_to_utf8(shown),
                                     get_message_utf8(session, 311));
}

void file_warning_box(Session& session, int n, std::string_view name) {
  // With no name the blank before it still ends the line.
  std::string text = file_warning_text(session, n, name);
  if (name.empty()) text += ' ';
  show_error_text(session, text);
}

void warning_beep(Session& session) {
  if (session.program.beep_off != 1) session.host.system().beep(1500, 100);
}

}  // namespace wyndra
