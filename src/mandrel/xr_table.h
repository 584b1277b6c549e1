#pragma once

#include <span>

#include "mandrel/mandrel_state.h"

namespace wyndra {

struct Session;

// Where the X,R editor puts a row at x in a table of n rows sorted by X: the
// 1-based row, and whether a row at that X is there already (a repeat).
struct SortedPlace {
  int row = 1;
  bool repeat = false;
};
SortedPlace xr_sorted_place(const ProfileTable& table, int n, float x);

// Inserts the row (stored in single precision, the extra points as a real)
// at its place by X and adds 1 to count: status 0. A row already at that X
// gives message 64, a table of 127 rows message 102; status -1 and the
// table unchanged.
void insert_xr_point_sorted(Session& session, double x, double r, int extra_points,
                            double fit_radius, int& count, ProfileTable& table, int& status);

// Removes row k (1-based) of count rows; the rows after it move up.
void remove_xr_row(ProfileTable& table, int& count, int k);

// Removes the rows numbered in `numbers` from a table of count rows, the
// highest first, each number once; a number below 1 or above the count
// gives message 41 and is ignored.
void delete_xr_rows(Session& session, ProfileTable& table, int& count,
                    std::span<const int> numbers);

// Mirrors a table in X: X negated, the rows reversed, and each row given the
// extra points and fit radius of the segment that now starts at it.
void flip_xr_table(ProfileTable& table, int count);

// Adds to every X; multiplies X, R and fit radius (the extra points stay).
void shift_xr_table(ProfileTable& table, int count, double datum);
void scale_xr_table(ProfileTable& table, int count, double multiplier);

// The default envelope round the profile, for the symmetry flag: four rows
// without symmetry (0), three with it (1 or 2), a margin of 0.2 of the
// largest radius. Shows message 73 first. Needs at least one profile row.
void build_default_envelope(Session& session);

// Why a fillet could not be put into a corner; none when it was.
enum class FilletRefusal { none, not_between, curved, zero_length, parallel, too_big, table_full };

// Puts a fillet arc of the radius (its sign chooses the side, as for any fit
// radius) into corner row k of the table: the corner row is replaced by the
// two tangent points, the first carrying the arc (3 extra points and the
// radius), the second the corner's extra points. The refusals change
// nothing; the line each writes is written by the caller.
FilletRefusal fillet_corner(Session& session, ProfileTable& table, int& count, int k,
                            double radius);

// The text-window line of a refusal (empty for none and a full table, which
// has its message).
const char* fillet_refusal_text(FilletRefusal refusal);

}  // namespace wyndra
