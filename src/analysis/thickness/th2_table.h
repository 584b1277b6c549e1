#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/vectors.h"
#include "graphics/views2d/band_drawing.h"
#include "mandrel/mandrel_state.h"

namespace wyndra {

// One row of the thickness table: a station on the axis.
struct Th2Row {
  double x = 0;
  double radius = 0;
  double angle = 0;   // winding angle, degrees, 0..90
  double layers = 0;  // t/t0, band layers at the station
  double slope = 0;   // profile slope, degrees
};

struct Th2Table {
  std::vector<Th2Row> rows;
  // Over the stations with a row and a band of some width (0 when none).
  double min_thickness = 0;
  double max_thickness = 0;
  double ratio = 0;
  long long band_widths_around = 0;  // band widths that fit around the narrowest station
};

// What the table is made from: the path's points and their band edges (one
// record per point, as DRWBND option 4 makes them across the direction
// band_direction gives), the profile, the number of cycles, the ply
// thickness and the station spacing.
struct Th2Input {
  std::span<const Vec3> points;
  std::span<const BandEdgeRecord> edges;
  std::span<const ProfileRow> profile;
  int profile_rows = 0;
  int passes = 0;
  double ply_thickness = 0;
  double spacing = 0.25;
};

// The table: for every station, the crossings of the two band edges give
// the band's angular width, whole turns round the axis kept; a station an
// edge crosses twice, or that no path step crosses or nearly touches, has no
// row. It depends on the points and edges alone: a path mirrored into
// itself through a symmetry plane gives a table mirrored likewise. The work goes by path
// step, each step visiting only the stations it spans, so that a long path
// costs in proportion to its length and not to points times stations.
// A spacing that asks for more stations than memory allows gives no rows.
Th2Table thickness_table(const Th2Input& input);

// Makes the band edge records of `count` points from point `first` on
// (0 based), appended to batch in order; false when they cannot be made.
using EdgeBatches =
    std::function<bool(std::size_t first, std::size_t count, std::vector<BandEdgeRecord>& batch)>;

// The same table of the first `count` points with their band edges made a
// batch at a time into one buffer, so that a long path's edges are not all
// kept at once (input.edges is not read); nullopt when make fails or adds
// no record, or when the spacing asks for more stations than memory allows.
// Records beyond the count asked for are not read.
std::optional<Th2Table> thickness_table(const Th2Input& input, std::size_t count,
                                        const EdgeBatches& make);

// The table's text: the head line, the rows, the trailer.
std::string th2_text(const Th2Table& table, double ply_thickness);

// The table's name for a work file name: its text + ".TH2", or, when it
// holds a ".", the text up to and including its last "." + "TH2".
std::string th2_file_name(const std::string& work_file_name);

}  // namespace wyndra
