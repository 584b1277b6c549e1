#pragma once

#include <string_view>

namespace wyndra {

struct Session;

// Reads the mandrel file named by mandrel_file_name (chosen first with the
// file chooser when ask_name is 1) into the mandrel tables, whatever its
// kind. With classify_only 1 it only sets mesh_mandrel from the file's first
// word, leaving status alone. status 0 when the mandrel was read; -1 after a
// message; the chooser's negative status when the user cancelled. ask_name
// becomes 1 when the user agrees to try another name.
void read_mnd(Session& session, int classify_only, int& ask_name, int& status);

// Reads a mandrel from the text of its file (as xr_mandrel_text gives it), as
// read_mnd reads the file. status 0 when it was read, -1 after a message.
void read_mnd_text(Session& session, std::string_view text, int& status);

}  // namespace wyndra
