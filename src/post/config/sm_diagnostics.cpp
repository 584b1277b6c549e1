/*
 * Turns configuration faults into log entries and keeps the caller's error count. A kind number
 * selects a fixed text, the key or line text is added, and the count passed by reference decides
 * whether the banner is written first. A caller therefore starts its count at 0 and passes the
 * same variable for the whole read.
 */
#include "post/config/sm_diagnostics.h"

#include <array>
#include <string>

#include "base/catalogue.h"
#include "base/fatal_stop.h"
#include "base/session.h"
#include "base/text_output.h"
#include "post/config/sm_text.h"

namespace wyndra {
namespace {

// Indexed by kind - 1, so the order must follow SmDiagnosticKind: kSmInvalidReal is 5 and takes
// element 4.
constexpr std::array<std::string_view, 14> kKindTexts{
    "Error, = NOT FOUND IN>",
    "Error, INVALID FMT IN>",
    "Error, UNRECOGNISED VARIABLE IN>",
    "Error, FORMAT type Invalid for",
    "Error, Invalid real Number for",
    "Error, Invalid integer Number for",
    "Error, Unknown logical >",
    "Error, Negative Value invalid for",
    "Error log end",
    "Error, Invalid Value for",
    "Error, Unknown Variable",
    "Error, Unterminated Variable",
    "Error, allocating block memory",
    "Unknown Error In>",
};

const std::string kRule(59, '*');

}  // namespace

std::string_view sm_diagnostic_text(int kind) {
  if (kind < 1 || kind > static_cast<int>(kKindTexts.size())) return {};
  return kKindTexts[kind - 1];
}

void sm_diagnostic(Session& session, int kind, std::string_view key_text, int& errors,
                   std::optional<std::string_view> line) {
  // Tested before anything is logged, because kind - 1 indexes the table below.
  if (kind < 1 || kind > static_cast<int>(kKindTexts.size()))
    fatal_stop(session, "sm_diagnostic: invalid kind " + std::to_string(kind));
  LogFile& log = session.program.log;
  // A count already above 0 suppresses the banner; read_sm_file relies on this for its closing
  // entry.
  if (errors++ == 0) {
    log.write_line(kRule);
    log.write_line(trim_right(catalogue_text_english(session, 404)));
    log.write_line(trim_right(catalogue_text_english(session, 405)));
    log.write_line(kRule);
  }
  const std::string_view text = kKindTexts[kind - 1];
  std::string entry(text);
  // The unknown-error text stands alone, so key_text is dropped for it.
  if (kind != kSmUnknownError) {
    entry += ' ';
    entry += trim_right(key_text);
  }
  if (kind == kSmErrorLogEnd) log.write_line(kRule);
  log.write_line(entry);
  if (kind == kSmErrorLogEnd) log.write_line(kRule);
  if (line) log.write_line(trim_right(*line));
}

void control_error_message(Session& session, std::string_view routine, int control_id,
                           std::string_view action) {
  std::string text = "ControlError: ";
  text += routine;
  text += action;
  text += ' ';
  text += std::to_string(control_id);
  text_window_write(session, text);
}

}  // namespace wyndra
