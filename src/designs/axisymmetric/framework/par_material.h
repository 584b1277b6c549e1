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

// Reads the block into the current material. A file that ends before the
// block (an older one) sets nothing; one with the flag 0 sets nothing more
// than the flag. A record of the block that is there but does not read, or a
// flag other than 0 and 1, stops the reading there (the values before it
// are kept): message 83 naming the file and the record, or the flag's range,
// and status -1; otherwise status 0.
int read_par_material(Session& session, std::string_view file, ListReader& in);

}  // namespace wyndra
