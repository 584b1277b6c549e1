#pragma once

#include <string_view>

namespace wyndra {

struct Session;

// Echoes message n to the text window, then shows it in the warning box
// captioned by message 311. Nothing is echoed for n <= 0. In an unattended
// run (a batch) no box opens: the text goes to the text window and the log
// under the entry's name and is kept as its reason (unattended_run.h).
[[gnu::cold]] void warning_box_by_number(Session& session, int n);
// Echoes a text the caller built (8-bit) and shows it in the warning box;
// in an unattended run as warning_box_by_number says.
[[gnu::cold]] void show_error_text(Session& session, std::string_view text);
// Message n, a blank and the file's name, echoed and shown in the warning
// box: how a save that failed names its file.
[[gnu::cold]] void file_warning_box(Session& session, int n, std::string_view name);
// The warning beep callers sound before a box: 1500 Hz for 100 ms, unless
// the machine configuration silenced warnings.
void warning_beep(Session& session);

}  // namespace wyndra
