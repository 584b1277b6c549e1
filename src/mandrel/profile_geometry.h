#pragma once

#include <span>
#include <string>
#include <vector>

#include "mandrel/mandrel_state.h"

namespace wyndra {

struct Session;

// Unit outward normal and unit meridional tangent (towards increasing x) of
// the surface of revolution of the profile at the point's axial position.
// status becomes 0 when the point lies within the profile's X range and is
// left alone otherwise; both vectors are always set.
void AXMNRM(Session& session, Vec3& normal, Vec3& tangent, const Vec3& point,
            std::span<const ProfileRow> profile, int count, int& status);

// AXMNRM in its two steps. normal_segment: the profile segment whose X range
// holds the point's X, or -1 after AXMNRM's messages for a point outside the
// profile or a segment of no length (AXMNRM then gives (0, 1, 0) and
// (1, 0, 0)). normal_on_segment: the two vectors on that segment.
int normal_segment(Session& session, const Vec3& point, std::span<const ProfileRow> profile,
                   int count);
void normal_on_segment(Vec3& normal, Vec3& tangent, const Vec3& point,
                       std::span<const ProfileRow> profile, int segment);

// normal_segment for the points of a path, which mostly stay on the segment
// found last: that segment is the first to hold a point's X when it holds it
// and the rows before it all lie on one side of it, and the search is left
// out. The profile must not change while the search is kept.
class NormalSegmentSearch {
 public:
  NormalSegmentSearch(std::span<const ProfileRow> profile, int count);
  // normal_segment(session, point, profile, count).
  int find(Session& session, const Vec3& point) {
    const double x = point[0];
    if (last_ >= 0) {
      const Segment& s = segments_[static_cast<std::size_t>(last_)];
      if ((x < s.low_before || x > s.high_before) && !s.too_close &&
          ((s.xa <= x && x <= s.xb) || (s.xa >= x && x >= s.xb)))
        return last_;
    }
    return find_afresh(session, point);
  }
  // AXMNRM(session, normal, tangent, point, profile, count, status) but for
  // the status.
  void normal(Session& session, Vec3& normal, Vec3& tangent, const Vec3& point);

 private:
  struct Segment {
    double xa, xb;                   // its rows' X
    double low_before, high_before;  // the X range of the rows before xb
    bool too_close;                  // rows too close in X for a normal
  };
  int find_afresh(Session& session, const Vec3& point);

  std::span<const ProfileRow> profile_;
  int count_;
  std::vector<Segment> segments_;
  int last_ = -1;
};

// Whether the normal on a segment is finite for every finite point, so that a
// caller that only needs it finite can leave it out there.
bool normal_sure_finite(std::span<const ProfileRow> profile, int segment);

// A fault found while expanding a profile: a catalogue message (message > 0)
// or a text of the caller's own.
struct ProfileFault {
  int message = 0;
  std::string text;
};
using ProfileFaults = std::vector<ProfileFault>;

// Turns the first count rows of a profile into plain (X, R) points: extra
// points are inserted on arcs or straight lines (expand != 0), then the
// result is mirrored about its first (symmetry 1) or last point (symmetry 2).
// At most `maximum` points may come out of the expansion and the output's
// size bounds the mirrored result. Returns 0, or -1 when the expansion and -2
// when the mirror were refused for want of room (the message is shown and the
// output holds what fitted). With a list of faults given, the messages are
// kept in it instead of shown, for a caller that must not open boxes (a paint).
int expand_xr_arcs(Session& session, int expand, int symmetry, std::span<const ProfileRow> profile,
                   int count, std::span<XrPoint> output, int& output_count, int maximum,
                   ProfileFaults* faults = nullptr);

}  // namespace wyndra
