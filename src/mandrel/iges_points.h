#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/free_form.h"

namespace wyndra {

// One point of an IGES file: a directory entry of type 116 (point) or 406
// (property), or a point whose parameters name no entry.
struct IgesPoint {
  int directory = 0;               // the entry's sequence number; 0 without one
  std::string level = "none    ";  // 8 characters
  int visible = 0;
  double x = -9e-100;
  double y = -9e-100;
  double z = -9e-100;
  int coordinates_set = 0;  // 1 once a parameter line gave X, Y, Z
  int plane = 0;            // p in plane p, -p a repeat in it, 0 in none
};

// The points read, with the index of each directory number.
struct IgesPointList {
  std::vector<IgesPoint> records;
  std::size_t capacity = 10000;  // doubled whenever a new record finds it full
  std::unordered_map<int, int> by_directory;
  int dropped = 0;  // points whose coordinates are no numbers
  // Index of the record with this directory number, -1 when none.
  int find(int directory) const;
  // Room for one more record: false when the list could not grow.
  bool make_room();
};

// Appends a record with the values of a new one; index is its place.
void iges_new_point(IgesPointList& list, int& index);

// Raises the counter and writes the numbered problem line to the report, with
// the first line_length characters of the record on a second line when that
// is above 1.
void iges_log_line(std::vector<std::string>& report, int& counter, std::string_view message,
                   std::string_view line, int line_length);

// Reads the directory and parameter records of an IGES file into the list,
// logging each problem in the report. status -1 when the list could not grow.
void read_iges_points(LineSource& lines, IgesPointList& list, std::vector<std::string>& report,
                      int& status);

// The planes the points were grouped into, in the order of their values.
struct IgesPlane {
  double value = 0;
  int count = 0;
  int group = 0;  // the plane number its points carry
};

// Groups the points into at most 100 planes of constant X (search mode 1 and
// any other), Y (2) or Z (3, 4), marks repeated points, sorts the planes and
// reports both summaries and the point listing.
std::vector<IgesPlane> group_iges_planes(IgesPointList& list, int search_mode,
                                         std::vector<std::string>& report);

}  // namespace wyndra
