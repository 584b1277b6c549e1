#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wyndra {

struct Session;

// Makes a machine configuration file the active one and trims the machine
// type items (commands 405..420) of the "NC Post-Process" menu to the types
// it supports: those whose axes the machine has and that its
// "$USER-SET-PP-OPT-OFF" does not switch off.
//   mode 1: always the file chooser.
//   mode 0 (any value but 1): at start-up the file after "/machine", else
//     "default.sm" in the program folder, else the file chooser. Once a
//     configuration has been read, mode 0 keeps it and only trims the menu
//     again, so a menu rebuild (a change of language) never swaps the
//     machine the user chose for the start-up one.
//   name: a file in the working folder to read instead, whatever the mode.
// A cancelled chooser, or a file that cannot be opened, leaves the
// configuration, machine_file_path and the menu as they were.
void select_machine_file(Session& session, int mode,
                         std::optional<std::string_view> name = std::nullopt);

// Removes the 16 machine type items, appends them again in table order and
// removes those the active configuration cannot run.
void rebuild_machine_type_menu(Session& session);

// Asks "View Errors" and on Yes opens the log in the text editor.
void view_errors_in_notepad(Session& session);

// Appends the 16 machine type items, in table order, to "NC Post-Process".
void append_machine_type_items(Session& session);

}  // namespace wyndra
