#pragma once

namespace wyndra {

struct Session;

// "IGES": asks for an IGES file and what to look for in it (an axisymmetric
// profile, axial sections or a duct spine), imports it and hands the result
// to the mandrel file writer, the X,R editor or the mandrel drawing.
void iges_import_command(Session& session);

}  // namespace wyndra
