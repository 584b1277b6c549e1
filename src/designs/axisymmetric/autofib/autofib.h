#pragma once

#include <string>
#include <vector>

namespace wyndra {

struct Session;
class ListReader;
struct ParReadFault;

// One station of an automated design: where the path must arrive with the
// required wind angle (degrees from the axis, 90 a hoop). The design fills
// the radius, the angle it achieved and the friction coefficient it found for
// the segment that starts here (negative left-hand, positive right-hand, 0
// geodesic).
struct AutofibStation {
  double x = 0;
  double required_angle = 0;
  double radius = 0;
  double achieved_angle = 0;
  double friction = 0;
};

// The stations of an automated design with their mandrel and search scale,
// as a caller fills it for a direct call.
struct AUTOFIB_T {
  std::string mandrel_file_name;
  int elements_per_rev = 0;  // at least 16
  int band_pattern_mode = 0;
  int station_count = 0;
  int further = 0;          // not read by the design
  double max_friction = 0;  // scale of the friction search
  double band_width = 0;
  std::vector<AutofibStation> stations;  // empty: the record is not set up
};

// Reads the values of an AUTOFIB parameter file after its tag record: the
// mandrel, elements per revolution, maximum friction, band width, station
// count and the stations. False when a line does not read, fault then naming
// its record (the tag is record 1) and field.
bool read_autofib_values(ListReader& in, AUTOFIB_T& design, ParReadFault& fault);

// Solves the friction of every segment between the stations on the path
// started at station 1, by a shooting search; the stations get their
// achieved angles and frictions. Each segment that cannot be solved adds one
// to errors (reported in the text window; one that no attempt can solve ends
// the search). Returns -1 after warning 502 for two stations at one X, else 0.
int solve_autofib_segments(Session& session, AUTOFIB_T& design, int& errors);

}  // namespace wyndra
