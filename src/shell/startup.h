#pragma once

#include <string>
#include <vector>

#include "platform/host.h"

namespace wyndra {

struct Session;

// Starts the system on a host, runs its message loop and shuts it down.
// arguments[0] is the program's path. Returns the process exit status:
// 0 after a normal shut-down, non-zero when the program could not start
// (another copy holds the log, or the menu or main window cannot be made).
int run_program(platform::Host& host, const std::vector<std::string>& arguments);

// Opens the log, the text window, the language, the menu bar and the main
// window, in that order, with events going to the given procedure. Returns 0
// when the main window is up, else the exit status after the user was told.
int start_program(Session& session, const std::vector<std::string>& arguments,
                  platform::MainWindowEvents& procedure);

// The one-time initialisation: About text, shared tables, start-up defaults
// of the subsystems and the "/units" switch.
void startup_init(Session& session);

// Mode 0 closes the text window; any other value opens it.
void open_text_window(Session& session, int mode);

}  // namespace wyndra
