#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wyndra {

// One station of a thickness table (.TH2): position on the axis, mandrel
// radius, winding angle in degrees, band layers t/t0 and profile slope.
// Single precision, as the table's readers have always taken it.
struct ThicknessRow {
  float x = 0;
  float r = 0;
  float angle = 0;
  float layers = 0;
  float slope = 0;
};

// A thickness table as the Nastran export uses it: the rows in file order up
// to the first line that does not read as five numbers, the ply scale T0 and
// the material number of its trailer.
struct ThicknessTable {
  std::string name;
  float t0 = 1.0f;  // "T0 (Ply Thickness)=", else "Minium Thickness="
  int matl_no = 1;  // "MATL_NO="
  std::vector<ThicknessRow> rows;
  // Trailer lines whose value after "=" did not read, for the text window.
  std::vector<std::string> unread_keys;
  // A row value or T0 that read as infinite or not a number: the table
  // cannot give plies.
  bool non_finite = false;
};

// The plies of one table at a position: each of the +angle and -angle plies
// takes half of the interpolated thickness.
struct TablePly {
  float thickness = 0;
  float angle = 0;
};

// Reads the text of a thickness table. Line 1 is the heading; the rows
// follow as free-form numbers; the last trailer line holding a key gives its
// value (a table with both ply keys takes T0 from "T0 (Ply Thickness)=",
// which follows the minimum). A key whose value does not read leaves the
// value before it.
ThicknessTable parse_thickness_table(std::string_view text);

// The ply at xm, interpolated between the first pair of consecutive rows
// with previous X <= xm <= next X; nullopt when no such pair exists. Two rows
// at the same X around xm give the first of them.
std::optional<TablePly> ply_at(const ThicknessTable& table, float xm);

}  // namespace wyndra
