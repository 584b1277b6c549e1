#include <functional>
#include <string>

#include "base/catalogue.h"
#include "base/edit_format.h"
#include "base/file_save.h"
#include "base/session.h"
#include "base/text_output.h"
#include "post/template_tokens.h"

namespace wyndra {
namespace {

constexpr int kLastExportedNumber = 11000;
constexpr int kErrorOpeningFile = 257;  // "Error opening file >"
constexpr int kErrorWritingFile = 867;  // "Error writing file >"

void report_file_error(Session& session, int message, const char* name) {
  console_write_msg(session, message);
  text_window_write(session, name);
}

// Saves one export; a failure is told in the text window, with the name.
void save_export(Session& session, const char* name, const std::function<bool(FileSave&)>& fill) {
  FileSave file(session);
  if (!file.open(name)) return report_file_error(session, kErrorOpeningFile, name);
  if (!fill(file) || !file.commit()) report_file_error(session, kErrorWritingFile, name);
}

// One line "NNNNN,text" with CR LF for every built-in text of two or more
// characters: the template a translator turns into a language file.
bool write_translation_template(Session& session, FileSave& file) {
  const auto format = EditFormat::compile("(I5.5,',',A)");
  if (!format) return false;
  for (int n = 1; n <= kLastExportedNumber; ++n) {
    const std::string text = catalogue_text_english(session, n);
    const std::size_t last = text.find_last_not_of(' ');
    if (last == std::string::npos || last < 1) continue;
    if (!(*format)(file.buffer(), n, std::string_view(text).substr(0, last + 1))) return false;
    file.write("\r\n");
  }
  return true;
}

}  // namespace

void dumpmenu(Session& session) {
  text_window_write(session, "dumpmenu start");
  // The export is of the built-in texts; the loaded tables stay as they are.
  session.program.catalogue.language_mode = 1;
  save_export(session, "LANG1.TXT",
              [&](FileSave& file) { return write_translation_template(session, file); });
  text_window_write(session, "dumpmenu end");
  text_window_write(session, "dump logicals start");
  save_export(session, "LOGI.TXT",
              [&](FileSave& file) { return pp_token_check(session, "", &file) == 1; });
  text_window_write(session, "dump logicals end");
}

}  // namespace wyndra
