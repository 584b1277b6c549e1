#pragma once

#include <array>
#include <optional>
#include <string>

#include "base/file_save.h"

namespace wyndra {

struct Session;
struct ParReadFault;
class ListReader;
class ParWriter;

inline constexpr int kSphereAngleFields = 20;  // wind angles the second form's sheet holds
inline constexpr int kSphereMostLayers = 50;

// The values of a sphere sheet and its "SPHERE1", "SPHERE2" or "SPHERE3"
// parameter file.
struct SphereValues {
  double radius = 0;
  double band_width = 0;
  double opening_plus = 0;  // end openings (forms 1 and 3)
  double opening_minus = 0;
  int layers = 0;
  int points = 0;        // per circuit
  double clearance = 0;  // radius of the clearance sphere
  double shaft_clearance_plus = 0;
  double shaft_clearance_minus = 0;
  std::array<double, kSphereMostLayers> angles{};  // degrees (second form)
};

// The parameter file's tag for mode 1, 2 or 3, 10 characters.
std::string sphere_tag(int mode);
// The largest layer count of the mode: the second form's angles come from
// its sheet, so no more layers than it has angle fields.
int sphere_most_layers(int mode);

// Reads the values after the tag; false when one is missing or does not
// read, fault then saying where.
bool read_sphere_values(ListReader& in, int mode, SphereValues& v, ParReadFault& fault);
void write_sphere_values(ParWriter& out, int mode, const SphereValues& v);

// Shows the sheet of the mode until the user calculates or leaves it (the
// values and the design name in and out). Returns true for CALCULATE. A
// file read is refused, naming the value, when a value does not read or
// lies outside its field's range. The parameter file CALCULATE saves is
// saved in run_files, which the design keeps once its files are written.
bool run_sphere_sheet(Session& session, int mode, SphereValues& v, std::string& name,
                      std::optional<SaveGroup>& run_files);
// Whether the values lie in the sheet's ranges, as if typed in; false after
// the sheet's message naming the first field that does not.
bool sphere_values_in_ranges(Session& session, int mode, SphereValues& v);

// The checks ahead of generation; false after the warning.
bool check_sphere_values(Session& session, int mode, SphereValues& v);

// Writes the mandrel, the control file base".CTL", the layer and transition
// payout files, the coverage tables and "tmp.csv". Returns 1, or -1 when a
// file could not be written.
int generate_sphere(Session& session, int mode, const SphereValues& v, const std::string& base);

}  // namespace wyndra
