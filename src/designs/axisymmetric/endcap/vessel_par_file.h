#pragma once

#include <string>
#include <string_view>

#include "designs/axisymmetric/endcap/vessel_endcap_data.h"

namespace wyndra {

struct Session;

inline constexpr char kVesselTag[] = "VESSAL3";

// Writes the vessel parameter file: the tag, the two list lengths, P1..P20,
// O1..O5 and the winding-material block. false when it could not be written.
bool write_vessel_par_file(Session& session, const std::string& name, const VesselParameters& v);

// What read_vessel_values returns for a winding-material block that did not
// read (reported there, naming the file, its record and field).
inline constexpr int kVesselMaterialRefused = -1;

// Reads the values after the tag of an open vessel parameter file into v,
// each kept as soon as it is read, then the winding-material block. The list
// lengths are taken from the file; values beyond the twenty reals and five
// options are read and passed over. Returns 0, or the number of the first
// record that did not read (the values before it kept), fault then naming
// its field, or kVesselMaterialRefused.
int read_vessel_values(Session& session, std::string_view file, class RecordReader& channel,
                       VesselParameters& v, struct ParReadFault& fault);

// Open in the dialog: the file chosen in the open dialog and identified by
// its tag. Returns -1 when nothing was chosen or the name was refused, or
// when a value there does not read (reported by its record and field; v
// and design_name then as they were), 1 when the file is of another kind
// (the opener said so), 0 when its values were read (a file that ends
// early is reported, and the values before its end kept). design_name is
// the chosen name.
int open_vessel_par_file(Session& session, std::string& design_name, VesselParameters& v);

}  // namespace wyndra
