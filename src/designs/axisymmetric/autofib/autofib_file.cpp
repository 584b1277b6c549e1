// The values of an AUTOFIB parameter file, one list-directed read a line.
#include <string>

#include "designs/axisymmetric/autofib/autofib.h"
#include "mandrel/list_reader.h"

namespace wyndra {
namespace {

constexpr std::size_t kNameLength = 30;

}  // namespace

bool read_autofib_values(ListReader& in, AUTOFIB_T& design, int& bad_line) {
  bad_line = 2;
  if (in.read_word(design.mandrel_file_name, kNameLength) != kReadOk) return false;
  bad_line = 3;
  if (in.read({design.elements_per_rev}) != kReadOk) return false;
  bad_line = 4;
  if (in.read({design.max_friction}) != kReadOk) return false;
  bad_line = 5;
  if (in.read({design.band_width}) != kReadOk) return false;
  bad_line = 6;
  if (in.read({design.station_count}) != kReadOk) return false;
  design.stations.clear();
  // The stations as far as the file holds them; a count beyond them fails
  // at the first missing line.
  for (int i = 0; i < design.station_count; ++i) {
    bad_line = 7 + i;
    AutofibStation station;
    if (in.read({station.x, station.required_angle}) != kReadOk) return false;
    design.stations.push_back(station);
  }
  return true;
}

}  // namespace wyndra
