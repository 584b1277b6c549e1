#pragma once

#include <string>

#include "mandrel/mandrel_reader.h"
#include "mandrel/mandrel_writer.h"

namespace wyndra {

struct Session;

// The X,R data-entry editor: 0 a new profile, 1 a mandrel file the user
// picks, 3 the current mandrel. Writes the mandrel file when it closes.
void mandrel_xr_entry(Session& session, int mode);

// Converts a DXF drawing into a mandrel file; mode 0 takes the profile and
// envelope layers. status 0 on success.
void EXTDXF(Session& session, int mode, int& status);

// Reads an STL file; flag 1 makes it the mesh mandrel. status 0 on success.
void stl_import(Session& session, int flag, int& status);

// Reads the points of an IGES file (a bare name in the working folder) and
// groups them by search mode: 1 sections across X, 3 an axisymmetric profile,
// 4 a duct spine. Writes the report file and shows it.
void iges_point_import(Session& session, const std::string& file_name,
                       const std::string& report_name, int search_mode, int& status);

}  // namespace wyndra
