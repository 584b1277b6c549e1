/*
 * Builds one message around a line number and sends it to a warning box or the text window.
 */
#include "mandrel/mandrel_messages.h"

#include <string>

#include "base/edit_format.h"
#include "base/text_output.h"
#include "base/warnings.h"

namespace wyndra {

void report_mandrel_line_error(Session& session, int line, bool box) {
  std::string text = "Error reading mandrel line number:";
  // If the format fails to compile, the message goes out without its number.
  if (const auto f = EditFormat::compile("(I6)")) (*f)(text, line);
  if (box)
    show_error_text(session, text);
  else
    text_window_write(session, text);
}

}  // namespace wyndra
