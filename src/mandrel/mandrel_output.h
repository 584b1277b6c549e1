#pragma once

#include <string>

namespace wyndra {

struct Session;
class FileSave;

inline constexpr int kMsgMandrelWriteError = 865;  // "Error writing mandrel file"

// Chooses the mandrel file's name (with the file chooser when ask is true or
// mandrel_file_name is blank) and opens it for writing. A cancelled or too
// short choice asks retry_message (Yes chooses again, No gives up); with
// retry_message 0 it gives up at once. A file that cannot be opened shows
// warning 59 and the chooser again, or gives up with retry_message 0.
// False when nothing was opened. The caller writes the file and commits the
// save (message kMsgMandrelWriteError when that fails).
bool open_mandrel_output(Session& session, bool ask, int retry_message, FileSave& out,
                         std::string& name);

}  // namespace wyndra
