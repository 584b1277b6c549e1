#pragma once

#include <string>

#include "mandrel/mandrel_reader.h"
#include "mandrel/mandrel_writer.h"

namespace wyndra {

struct Session;

// The X,R data-entry editor: 0 a new profile, 1 a mandrel file the user
// picks, 3 the current mandrel file, 4 the tables as they stand. Shows the
// profile view while it is open and writes the mandrel file when it closes.
void mandrel_xr_entry(Session& session, int mode);

// Converts a DXF drawing into a mandrel file: mode 0 an X,R profile (layers
// MAN and ENV), opened in the editor afterwards; mode 1 a spar section
// (layers SEC and SNV). status 0 on success, -1 when no file was chosen or
// the drawing does not suit the mode, -100 when it cannot be opened.
void EXTDXF(Session& session, int mode, int& status);

// Reads an STL file: flag nonzero makes it the mesh mandrel (merged and
// written as a FETXT mandrel file), 0 the 3D window's static scene from the
// file the machine configuration names. status -1 after a cancelled choice.
// True when the mesh read became the current mandrel.
bool stl_import(Session& session, int flag, int& status);

// Reads the points of an IGES file (a bare name in the working folder) and
// groups them by search mode: 1 sections across X into "sections.mnd", 3 an
// axisymmetric profile and 4 a duct spine into the profile table. Writes the
// report file and shows it in the text editor. status -1 when the report or
// the IGES file cannot be opened or the points could not all be kept.
void iges_point_import(Session& session, const std::string& file_name,
                       const std::string& report_name, int search_mode, int& status);

}  // namespace wyndra
