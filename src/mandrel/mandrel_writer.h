#pragma once

#include <span>
#include <string>
#include <string_view>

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

// The current X,R mandrel as its file would hold it (the profile cleaned and
// an envelope supplied as write_mnd does): a design can wind on the mandrel
// as read back from this text and save the file only once the winding is
// known to be wanted.
std::string xr_mandrel_text(Session& session);

// Saves text from xr_mandrel_text under the current mandrel file name, as
// write_mnd does (never asking the name); false when nothing was written.
bool write_mnd_text(Session& session, std::string_view text);

// Generates the rounding sections of one spar end (stored as nodes
// 1..steps*count) and writes them, with one straight extension section
// beyond the tip, in axial order: a negative length (-0 too) rounds the start
// end toward -X, any other the far end toward +X. The outline's rows hold y
// in x and z in r.
void write_section_nodes(Session& session, FileSave& channel, std::span<const ProfileRow> outline,
                         int count, double x0, double length, double core_radius, int steps,
                         double extension);

}  // namespace wyndra
