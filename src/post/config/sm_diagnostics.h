#pragma once

#include <optional>
#include <string_view>

namespace wyndra {

struct Session;

// Kinds of configuration diagnostics.
enum SmDiagnosticKind {
  kSmEqualsNotFound = 1,
  kSmInvalidFormatIn = 2,
  kSmUnrecognisedVariable = 3,
  kSmFormatTypeInvalid = 4,
  kSmInvalidReal = 5,
  kSmInvalidInteger = 6,
  kSmUnknownLogical = 7,
  kSmNegativeValue = 8,
  kSmErrorLogEnd = 9,
  kSmInvalidValue = 10,
  kSmUnknownVariable = 11,
  kSmUnterminatedVariable = 12,
  kSmBlockMemory = 13,
  kSmUnknownError = 14,
};

// The fixed text of a diagnostic kind 1..14.
std::string_view sm_diagnostic_text(int kind);

// Writes one configuration diagnostic to the log and adds 1 to errors. The
// first one of a read (errors 0) is preceded by the banner: a rule of 59 "*",
// messages 404 and 405 in English, and the rule again. The offending file
// line, when given, follows on a line of its own.
void sm_diagnostic(Session& session, int kind, std::string_view key_text, int& errors,
                   std::optional<std::string_view> line = std::nullopt);

// "ControlError: " + routine + action + " " + control id, to the text window.
void control_error_message(Session& session, std::string_view routine, int control_id,
                           std::string_view action);

}  // namespace wyndra
