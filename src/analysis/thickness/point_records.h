#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace wyndra {

// The records of the build-up's per-point scratch file and of the thickness
// file: "(1X,I6,5(1X,E13.6))", a record with fewer values stopping after
// its last value.
struct PointRecord {
  int number = 0;
  double x = 0;       // axial position
  double radius = 0;  // mandrel radius
  double angle = 0;   // winding angle, degrees
  double value = 0;   // coverage radius q (scratch) or thickness T (.THK)
  double slope = 0;   // profile slope, degrees
};

std::string point_record_text(const PointRecord& record);
// A header (count, band area) or trailer (cycles, minimum thickness) record.
std::string count_record_text(int count, double value);

// The record's first five fields (number, x, radius, angle, value) read
// from their fixed columns, as "(1X,I6,4(1X,E13.6))" reads them; nullopt
// when a field is not a number.
std::optional<PointRecord> read_point_fields(std::string_view line);

}  // namespace wyndra
