#pragma once

#include <string_view>

#include "platform/dialog_model.h"

namespace wyndra {

struct Session;

// The spar parameter file as the spar dialog reads and writes it: the tag,
// then one field a line as typed (an empty field as one blank), the
// clearance mode as the digit 0 or 6 and the rotation as "+1" or "-1".

// Read Param's: a file chosen in the open dialog whose tag is tag fills the
// fields line by line; a blank line stops the reading with message 208. A
// clearance mode or rotation there that is no whole number refuses the file
// by its record and field, no field filled.
void read_spar_sheet(Session& session, platform::Dialog& dialog, std::string_view tag);

// Write Param's: saves the fields under a name chosen in the save dialog,
// which becomes design_file_name. False when the dialog was cancelled or the
// file could not be written (said in a warning box).
bool save_spar_sheet(Session& session, const platform::Dialog& dialog, std::string_view tag);

// The clearance mode of a parameter file's line: an integer in the first 20
// characters, after blanks and commas, ended by a blank, a comma or the
// twentieth character; anything else there gives 0.
int spar_clearance_mode_of(std::string_view line);
// Whether that integer is there: not letters, a fraction or nothing.
bool spar_clearance_mode_readable(std::string_view line);

}  // namespace wyndra
