#pragma once

#include <span>

#include "mandrel/mandrel_state.h"

namespace wyndra {

struct Session;
class FileSave;

// Writes the current mandrel file: kind 0 or 1 an X,R mandrel (XRDATA, after
// cleaning the profile and supplying a default envelope), 2 or 3 a section
// mandrel named after the design file, 4 a spine mandrel (SPINE_MND), any
// other value a section mandrel under the current name. ask_name 1 always
// asks for the name. Success shows "Created Mandrel File>>> " and the name
// and returns true; false when nothing was written (refused, cancelled, or
// the save failed: message 865 with the name, the earlier file kept).
bool write_mnd(Session& session, int& ask_name, int kind);

// Generates the rounding sections of one spar end (stored as nodes
// 1..steps*count) and writes them, with one straight extension section
// beyond the tip, in axial order: a negative length (-0 too) rounds the start
// end toward -X, any other the far end toward +X. The outline's rows hold y
// in x and z in r.
void write_section_nodes(Session& session, FileSave& channel, std::span<const ProfileRow> outline,
                         int count, double x0, double length, double core_radius, int steps,
                         double extension);

}  // namespace wyndra
