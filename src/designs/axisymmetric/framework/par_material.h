#pragma once

#include <string_view>

namespace wyndra {

struct Session;
class ListReader;
class ParWriter;

// The winding-material block at the end of a parameter file: the material
// flag and, when it is 1, the rovings, eight reals and the four names of the
// current material.
void write_par_material(Session& session, ParWriter& out);

// Reads the block into the current material. A file without the block, or
// with the flag 0, sets nothing more than the flag. A record of the block
// that does not read stops the reading there (the values before it are
// kept): message 83 naming the file and status -1; otherwise status 0.
int read_par_material(Session& session, std::string_view file, ListReader& in);

}  // namespace wyndra
