#pragma once

#include <span>
#include <string>
#include <vector>

#include "mandrel/mandrel_state.h"

namespace wyndra {

struct Session;

// The laminate thickness at one path point of a thickness file.
struct ThicknessPoint {
  float x = 0;
  float thickness = 0;
};

// Status of read_thickness_points besides 0.
inline constexpr int kThicknessFileNotOpened = -103;  // message 103
inline constexpr int kThicknessFileBadRecord = -105;  // message 105

// Reads the point records of the thickness file called name in the working
// folder: its count on line 1, two lines passed over (the mandrel name and
// the cycles line: the update keeps the mandrel it was called on), the head
// line, then the records' axial positions and thicknesses from their fixed
// columns. 0, or one of the statuses above.
int read_thickness_points(const std::string& name, std::vector<ThicknessPoint>& points);

// Grows the profile rows[0..count-1] by the thickness: first a row is put
// at the smallest and at the largest x of the points where the profile has
// none (so that count may grow by two; the caller leaves room), then every
// interior row is raised by the laminate the points give at its X, the
// thickness of every pass of the path over it. Then, on a profile that
// rises along X, rows go in at the points' stations where the profile
// between its rows would stray from the mandrel plus the laminate, up to
// the rows a mandrel file holds: the laminate is not carried from one row
// to the next over a stretch where it changes.
void grow_profile(std::array<ProfileRow, kProfileCapacity>& rows, int& count,
                  std::span<const ThicknessPoint> points);

// Saves the current X,R profile grown by the thickness file as a new
// mandrel file, under a name the user picks, and reads the mandrel file the
// winding was made on back, so that the mandrel in memory stays that one.
// status 0, or negative after a message.
void update_mandrel_from_thickness(Session& session, const std::string& thickness_file,
                                   int& status);

}  // namespace wyndra
