#pragma once

#include <vector>

#include "mandrel/dxf_reader.h"
#include "mandrel/mandrel_state.h"

namespace wyndra {

struct Session;

inline constexpr int kMaxOutlinePoints = 126;

// The layer records of a polyline's vertices, one per vertex in file order,
// in single precision as the layer files hold them: for MAN and ENV x, y,
// extra points (0 or 4) and the fit radius of the segment that ends at the
// vertex; for SEC and SNV x, y, extra points and the vertex's own bulge. An
// arc of more than half a circle on MAN or ENV is given as two arcs through
// its middle, since a fit radius between two rows draws the smaller arc.
std::vector<ProfileRow> BUL_TO_RAD(const DxfPolyline& polyline);

// Fills a profile table from the records of a MAN or ENV polyline so that
// it runs in increasing X and each row carries the extra points and fit
// radius of the segment that starts at it. False (table unchanged) when
// there are more records than a profile has rows.
bool dxf_profile_rows(const std::vector<ProfileRow>& records, ProfileTable& table, int& count);

// The vertex (from 1, in drawn order) at which the records of a MAN or ENV
// polyline turn back in X against the way the polyline runs from its first
// record to its last; 0 when they never do. A profile gives one radius for
// each X: one that turns back would be a different shape once sorted.
int dxf_profile_turns_back(const std::vector<ProfileRow>& records);

// Builds a closed section outline from the records of a SEC or SNV polyline:
// evenly spaced points (42 drawing units apart, widened until at most 126
// points come out, message 68 at every widening), coincident points removed,
// counter-clockwise about the origin, each row x, y, 0 and the tangent angle.
// status 0, or -1 when no spacing brings the outline to 126 points or the
// polyline has more vertices than the table has rows (the table unchanged).
void dxf_section_records(Session& session, const std::vector<ProfileRow>& records, int& count,
                         ProfileTable& table, int& status);

}  // namespace wyndra
