#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace wyndra {

struct Session;

// The path of a file of the program folder (settings, language files, help).
std::string program_file_path(const Session& session, std::string_view name);

// Decides, once at start-up, the folder the program writes its own files in
// (wyndra.log and its lock, winpos.txt): the program folder when this user
// may write there, else the user's state folder, $XDG_STATE_HOME/wyndra (an
// absolute XDG_STATE_HOME), else ~/.local/state/wyndra, made when missing.
// Sets program.writable_folder and returns 0, or the errno why the state
// folder cannot be made or written (writable_folder then names it).
int choose_writable_folder(Session& session);
// The path of such a file: in the folder chosen at start-up (the program
// folder while none was chosen).
std::string writable_file_path(const Session& session, std::string_view name);
// The folder for scratch files: $TMPDIR when it names a folder, else /tmp
// (a TMPDIR that does not exist must not stop a command).
std::string scratch_folder();

// A bare name names a file in one folder: no path separator, no "..".
bool is_bare_name(std::string_view name);

// The file called name in folder: the exact name first, else the one file
// whose name matches ignoring case (files made on Windows mix ".PAY" and
// ".pay"). nullopt when neither exists.
std::optional<std::string> find_file_ignoring_case(const std::string& folder,
                                                   std::string_view name);

}  // namespace wyndra
