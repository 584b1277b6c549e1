// The values of an AUTOFIB parameter file, one list-directed read a line.
#include <string>

#include "designs/axisymmetric/autofib/autofib.h"
#include "designs/axisymmetric/framework/design_values.h"
#include "mandrel/list_reader.h"

namespace wyndra {
namespace {

constexpr std::size_t kNameLength = 30;

}  // namespace

bool read_autofib_values(ListReader& in, AUTOFIB_T& design, ParReadFault& fault) {
  if (in.read_word(design.mandrel_file_name, kNameLength) != kReadOk) {
    fault = {.record = in.record_number() + 1, .name = "Mandrel File Name"};
    return false;
  }
  if (!read_par_record(in, {design.elements_per_rev}, false, fault, 0, "Elements per Revolution") ||
      !read_par_record(in, {design.max_friction}, true, fault, 0, "Maximum Friction Coefficient") ||
      !read_par_record(in, {design.band_width}, true, fault, 0, "Band Width") ||
      !read_par_record(in, {design.station_count}, false, fault, 0, "Station Count"))
    return false;
  design.stations.clear();
  // The stations as far as the file holds them; a count beyond them fails
  // at the first missing line.
  for (int i = 0; i < design.station_count; ++i) {
    AutofibStation station;
    const std::string number = std::to_string(i + 1);
    if (!read_par_record(in, {station.x, station.required_angle}, true, fault, 0,
                         "Station " + number + " X, Required Wind Angle"))
      return false;
    design.stations.push_back(station);
  }
  return true;
}

}  // namespace wyndra
