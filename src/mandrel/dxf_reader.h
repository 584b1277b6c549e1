#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "base/free_form.h"

namespace wyndra {

// The layers a drawing carries a mandrel on, by index.
inline constexpr int kDxfMan = 0;  // X,R profile
inline constexpr int kDxfEnv = 1;  // its envelope
inline constexpr int kDxfSec = 2;  // spar section outline
inline constexpr int kDxfSnv = 3;  // the section's envelope
inline constexpr int kNoDxfLayer = -1;

// The layer index of a layer name: its first three letters MAN, ENV, SEC or
// SNV, all in capitals or all small; any other name is no layer (-1).
int dxf_layer_index(std::string_view name);

// One vertex of a polyline as read: the bulge belongs to the segment from
// this vertex to the next.
struct DxfVertex {
  float x = 0;
  float y = 0;
  float z = 0;
  float bulge = 0;
};

// A polyline on one of the four layers, with at least two vertices.
struct DxfPolyline {
  int layer = kNoDxfLayer;
  std::vector<DxfVertex> vertices;
};

// The polylines of a drawing in the order they stand in it.
struct DxfDrawing {
  std::vector<DxfPolyline> polylines;
  std::array<int, 4> layer_found{};  // 1 for each layer a polyline was taken from
  // A coordinate or bulge that is not a number (or no number a real of single
  // precision holds): the drawing is refused. The line that held it.
  bool bad_value = false;
  std::string bad_line;
};

// Reads one LWPOLYLINE ("LWP") or POLYLINE ("POL") entity whose name line is
// in `line`; afterwards `line` holds the line after the entity's closing
// "  0" code. status -1 when the lines end inside the entity (which is then
// dropped), else 0. A polyline on one of the four layers with two vertices
// or more is added to the drawing and its layer marked found.
void read_LWPOLYLINE(LineSource& lines, std::string& line, int& vertex_count, std::string_view kind,
                     int& layer, int& status, DxfDrawing& drawing);

// Scans the lines of a DXF file for polylines, wherever they stand, up to
// the end or a line beginning "EOF". Lines are taken as at most 80 characters.
DxfDrawing scan_dxf(LineSource& lines);

}  // namespace wyndra
