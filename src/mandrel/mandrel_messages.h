#pragma once

namespace wyndra {

struct Session;

// "Error reading mandrel line number:" with the line number: in a warning
// box when box is true, else only in the text window.
void report_mandrel_line_error(Session& session, int line, bool box);

}  // namespace wyndra
