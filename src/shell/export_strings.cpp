#include <cstdio>
#include <string>

#include "base/catalogue.h"
#include "base/edit_format.h"
#include "base/session.h"
#include "base/text_output.h"
#include "post/template_tokens.h"

namespace wyndra {
namespace {

constexpr int kLastExportedNumber = 11000;
constexpr int kErrorOpeningFile = 257;

void report_file_error(Session& session, const char* name) {
  console_write_msg(session, kErrorOpeningFile);
  text_window_write(session, name);
}

// One line "NNNNN,text" with CR LF for every built-in text of two or more
// characters: the template a translator turns into a language file.
void write_translation_template(Session& session) {
  static const char* const kName = "LANG1.TXT";
  std::FILE* file = std::fopen(kName, "wb");
  if (!file) {
    report_file_error(session, kName);
    return;
  }
  const auto format = EditFormat::compile("(I5.5,',',A)");
  bool written = format.has_value();
  std::string line;
  for (int n = 1; n <= kLastExportedNumber && written; ++n) {
    const std::string text = catalogue_text_english(session, n);
    const std::size_t last = text.find_last_not_of(' ');
    if (last == std::string::npos || last < 1) continue;
    line.clear();
    written = (*format)(line, n, std::string_view(text).substr(0, last + 1));
    line += "\r\n";
    written = written && std::fwrite(line.data(), 1, line.size(), file) == line.size();
  }
  if (std::fclose(file) != 0) written = false;
  if (!written) report_file_error(session, kName);
}

}  // namespace

void dumpmenu(Session& session) {
  text_window_write(session, "dumpmenu start");
  // The export is of the built-in texts; the loaded tables stay as they are.
  session.program.catalogue.language_mode = 1;
  write_translation_template(session);
  text_window_write(session, "dumpmenu end");
  text_window_write(session, "dump logicals start");
  if (std::FILE* file = std::fopen("LOGI.TXT", "wb")) {
    pp_token_check(session, "", file);
    std::fclose(file);
  }
  text_window_write(session, "dump logicals end");
}

}  // namespace wyndra
