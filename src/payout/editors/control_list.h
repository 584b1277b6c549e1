#pragma once

#include <string>

namespace wyndra {

// The values of one line of the combined-winding editor's list.
struct CtlListValues {
  int position = 0;
  std::string payout_name;
  int repeats = 0;
  int circuits = 0;  // no_passes of the payout
  double band_width = 0;
  std::string mandrel_name;
  double start = 0;  // X of the first fibre point, or the mandrel increments of type 40
  double end = 0;    // X of the last fibre point, or the carriage increments of type 40
  int payout_type = 0;
};

// Direction 1 writes the list line from the values (type 40 with blanks
// before start and end, other types with "A" and "X"); any other direction
// reads the values from the line (the separators skipped like blanks; the
// payout type is left alone). Returns the length of the line without
// trailing blanks, 0 when it cannot be written or read.
int format_ctl_list_line(int direction, std::string& line, CtlListValues& values);

}  // namespace wyndra
