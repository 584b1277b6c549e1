#include "path/payout_preparation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "base/angle_constants.h"
#include "base/edit_format.h"
#include "base/header_variables.h"
#include "base/help_topics.h"
#include "base/log_record.h"
#include "base/rounding.h"
#include "base/session.h"
#include "base/text_output.h"
#include "base/vector_math.h"
#include "base/warnings.h"
#include "mandrel/profile_geometry.h"
#include "path/band_patterns.h"
#include "path/hoop_reversal.h"
#include "payout/creation/eye_placement.h"
#include "payout/creation/payout_run.h"

namespace wyndra {
namespace {

constexpr int kMsgInvalidSymmetry = 2;
constexpr int kMsgNotOnPlane = 31;
constexpr int kMsgNoHoop = 32;
constexpr int kMsgHoopNearStart = 33;
constexpr int kMsgHoopNearEnd = 34;
constexpr int kMsgNotRepeatable = 35;
constexpr int kMsgStoreFull = 99;
constexpr int kHelpHoops = 24;
constexpr double kPlaneTolerance = 0.015;
constexpr double kDwellStep = 15.0;  // degrees of one dwell point at most

using Points = std::vector<Vec3>;

double x_of(const Points& p, int k) {
  return p[static_cast<std::size_t>(k - 1)][0];
}

// A point turned about the axis by the angle a in the sense of a step turn:
// the angle about the axis falls by a.
Vec3 turned(const Vec3& p, double a) {
  const double r = std::hypot(p[1], p[2]);
  const double theta = axis_angle(p) - a;
  return {p[0], r * std::cos(theta), r * std::sin(theta)};
}

// Ends the run with a warning box (and the hoop help topic where it says).
int refuse(Session& session, int message, bool help = false) {
  warning_beep(session);
  warning_box_by_number(session, message);
  if (help) show_help_topic(session, kHelpHoops);
  return -1;
}

int store_full(Session& session) {
  warning_beep(session);
  warning_box_by_number(session, kMsgStoreFull);
  return -1;
}

// Whether the circuit, from its first slot, can hold count points.
bool fits(const Session& session, std::size_t count) {
  const PayoutState& path = session.payout;
  const int first = path.circuit_table[static_cast<std::size_t>(path.path_count)].first;
  return static_cast<long long>(first) + static_cast<long long>(count) - 1 <= kPathCapacity;
}

// The path back into the current circuit of the store.
void store_path(Session& session, const PreparedPath& path) {
  PayoutState& store = session.payout;
  CircuitRecord& circuit = store.circuit_table[static_cast<std::size_t>(store.path_count)];
  circuit.count = static_cast<int>(path.points.size());
  for (std::size_t i = 0; i < path.points.size(); ++i) {
    const auto slot = static_cast<std::size_t>(circuit.first) + i;
    store.path_xyz[slot] = path.points[i];
    store.path_element[slot] = path.elements[i];
  }
}

int symmetry_mode(Session& session, PreparedPath& path) {
  const MandrelState& mandrel = session.mandrel;
  switch (mandrel.symmetry_flag) {
    case 0:
      path.mode = kNoSymmetryEnd;
      return 0;
    case 1:
      path.plane_x = mandrel.MAN[0].x;
      break;
    case 2:
      path.plane_x = mandrel.MAN[static_cast<std::size_t>(std::max(1, mandrel.NOPNT) - 1)].x;
      break;
    default:
      return refuse(session, kMsgInvalidSymmetry);
  }
  if (std::abs(path.points.front()[0] - path.plane_x) < kPlaneTolerance)
    path.mode = kStartsOnPlane;
  else if (std::abs(path.points.back()[0] - path.plane_x) < kPlaneTolerance)
    path.mode = kEndsOnPlane;
  else
    return refuse(session, kMsgNotOnPlane);
  return 0;
}

// TRHOOP on the five points from `from`, centred on the reversal; the
// points it moves are kept. Returns its status: 0 fitted, kHoopOffMandrel to
// end the command, else no fit (the cut falls on the reversal's traced
// point, or at the start next to it). No vertex among the points is no
// error: the traced point is a sound cut, and the caller says where it fell.
int fit_hoop(Session& session, PreparedPath& path, int from, int kind, int& offset) {
  const int n = static_cast<int>(path.points.size());
  if (from < 1 || from + 4 > n) return 1;
  std::array<Vec3, 5> window{};
  for (int i = 0; i < 5; ++i)
    window[static_cast<std::size_t>(i)] = path.points[static_cast<std::size_t>(from - 1 + i)];
  int status = 0;
  const MandrelState& mandrel = session.mandrel;
  TRHOOP(session, window, offset, mandrel.MAN, mandrel.NOPNT, kind, status, true);
  if (status != 0) return status;
  for (int i = 0; i < 5; ++i)
    path.points[static_cast<std::size_t>(from - 1 + i)] = window[static_cast<std::size_t>(i)];
  return 0;
}

// Where the path was cut at a hoop the fit found no vertex for.
void tell_unfitted_cut(Session& session, const Vec3& point) {
  text_window_write(session, "Info: Hoop not fitted, path cut at traced point X= " +
                                 format_real("(F0.4)", point[0]).value_or(""));
}

// The circumferential tangent at point 1, in the sense of the first step.
Vec3 start_direction(Session& session, const Points& p) {
  const double turn = p.size() > 1 ? wrap_step(axis_angle(p[0]) - axis_angle(p[1])) : 0.0;
  if (turn == 0.0) log_record(session, " Err in FIX_HOOP_DCS");
  return circumferential_tangent(p[0], turn);
}

int cut_first_hoop(Session& session, PreparedPath& path) {
  PayoutState& store = session.payout;
  Vec3& start = store.circuit_start_dir[static_cast<std::size_t>(store.path_count)];
  if (std::abs(start[0]) <= 0.01) return 0;
  const int n = static_cast<int>(path.points.size());
  double before = start[0];
  int j = 0;
  for (int k = 1; k < n; ++k) {
    const double dx = x_of(path.points, k + 1) - x_of(path.points, k);
    if (dx * before <= 0.0) {
      j = k;
      break;
    }
    before = dx;
  }
  if (j == 0) return refuse(session, kMsgNoHoop);
  if (j < 4) return refuse(session, kMsgHoopNearStart);
  int offset = 0;
  const int fit = fit_hoop(session, path, j - 2, 1, offset);
  if (fit < 0) return fit;
  const int first = fit == 0 ? offset + j - 3 : j + 1;
  path.points.erase(path.points.begin(), path.points.begin() + (first - 1));
  path.elements.erase(path.elements.begin(), path.elements.begin() + (first - 1));
  if (fit == 2) tell_unfitted_cut(session, path.points.front());
  start = start_direction(session, path.points);
  return 0;
}

int cut_last_hoop(Session& session, PreparedPath& path) {
  const PathState& store = session.path;
  const int type = session.program.winding_type;
  const double end_x = store.step.path_direction[0];
  if ((type == 47 || type == 45 || type == 13) && std::abs(end_x) < 0.02) return 0;
  const int n = static_cast<int>(path.points.size());
  double after = end_x;
  int i = 0;
  for (int k = n; k >= 2; --k) {
    const double dx = x_of(path.points, k) - x_of(path.points, k - 1);
    if (dx * after <= 0.0) {
      i = k;
      break;
    }
    after = dx;
  }
  if (i == 0) return refuse(session, kMsgNotRepeatable, true);
  if (n - i < 2) return refuse(session, kMsgHoopNearEnd, true);
  if (i - 3 <= 2) return refuse(session, kMsgNotRepeatable, true);
  // Point i is the traced point furthest out. The turn lies between it and
  // a neighbour: the fit takes two points on either side, as the search of
  // a winding for its turn does, and the path ends on the vertex it moves a
  // point to; without a vertex, on point i. The return half mirrors about
  // the last point, so a cut short of the turn would put the way back on
  // another geodesic.
  int offset = 0;
  const int fit = fit_hoop(session, path, i - 2, 2, offset);
  if (fit < 0) return fit;
  const int last = fit == 0 ? offset + i - 3 : i;
  path.points.resize(static_cast<std::size_t>(last));
  path.elements.resize(static_cast<std::size_t>(last));
  if (fit == 2) tell_unfitted_cut(session, path.points.back());
  return 0;
}

void drop_fragments(Session& session, PreparedPath& path) {
  const MandrelState& mandrel = session.mandrel;
  float largest = 0;
  for (int i = 0; i < mandrel.NOPNT && i < kProfileCapacity; ++i)
    largest = std::max(largest, mandrel.MAN[static_cast<std::size_t>(i)].r);
  const double limit = (largest * kTwoPi / 60.0) / 10.0;
  text_window_write(session, "Info: Fragment limit = " + format_real("(F0.4)", limit).value_or(""));
  const std::size_t n = path.points.size();
  std::vector<char> marked(n, 0);
  int count = 0;
  for (std::size_t k = 0; k + 1 < n; ++k) {
    const Vec3 step = vec::sub(path.points[k + 1], path.points[k]);
    if (vec::dot(step, step) >= limit * limit) continue;
    const std::size_t mark = k + 2 == n ? k : k + 1;
    if (mark == 0 || marked[mark]) continue;
    marked[mark] = 1;
    ++count;
  }
  if (count == 0) return;
  text_window_write(session, "Info: Fragments = " + format_int("(I0)", count).value_or(""));
  std::size_t kept = 0;
  for (std::size_t k = 0; k < n; ++k) {
    if (marked[k]) continue;
    path.points[kept] = path.points[k];
    path.elements[kept] = path.elements[k];
    ++kept;
  }
  path.points.resize(kept);
  path.elements.resize(kept);
}

// Dwell points: m points at the end point's X and radius, each turned a
// further share / m; before the path (backwards from its first point) or
// after it.
void add_dwell(PreparedPath& path, double share, bool at_end) {
  const int m = static_cast<int>(std::abs(share) * kDegreesPerRadian / kDwellStep + 1.0);
  const double step = share / m;
  Points dwell;
  std::vector<int> elements;
  const Vec3 from = at_end ? path.points.back() : path.points.front();
  const int element = at_end ? path.elements.back() : path.elements.front();
  for (int k = 1; k <= m; ++k) {
    dwell.push_back(turned(from, at_end ? k * step : -(m + 1 - k) * step));
    elements.push_back(element);
  }
  const auto at = at_end ? path.points.end() : path.points.begin();
  const auto at_element = at_end ? path.elements.end() : path.elements.begin();
  path.points.insert(at, dwell.begin(), dwell.end());
  path.elements.insert(at_element, elements.begin(), elements.end());
}

std::size_t dwell_points(double share) {
  return static_cast<std::size_t>(std::abs(share) * kDegreesPerRadian / kDwellStep + 1.0);
}

// Fits the path's turn to the band pattern: dwell points at its ends (dwell
// mode 1) or every point turned so that its angle from point 1 grows by the
// factor.
int fit_turn(Session& session, PreparedPath& path, double rotation, double factor, double split,
             int dwell_mode) {
  if (dwell_mode != 1) {
    double cumulative = 0;
    double previous = axis_angle(path.points.front());
    for (std::size_t k = 1; k < path.points.size(); ++k) {
      const double theta = axis_angle(path.points[k]);
      cumulative += wrap_step(previous - theta);
      previous = theta;
      path.points[k] = turned(path.points[k], (factor - 1.0) * cumulative);
    }
    return 0;
  }
  const double extra = (factor * rotation - rotation) / 2.0;
  if (path.mode != kNoSymmetryEnd) split = 0.5;
  const double end_share = (1.0 - split) * extra;
  const double start_share = split * extra;
  const bool at_end = std::abs(end_share) > 0.0001 && path.mode != kEndsOnPlane;
  const bool at_start = std::abs(start_share) >= 0.0001 && path.mode != kStartsOnPlane;
  const std::size_t added =
      (at_end ? dwell_points(end_share) : 0) + (at_start ? dwell_points(start_share) : 0);
  if (!fits(session, path.points.size() + added)) return store_full(session);
  if (at_end) add_dwell(path, end_share, true);
  if (at_start) add_dwell(path, start_share, false);
  return 0;
}

// The image of q under the half turn about the radial line through h at
// the symmetry plane: X mirrored in the plane, the angle reflected about
// h's meridian.
Vec3 half_turn_image(const Vec3& q, const Vec3& h, double plane_x) {
  const double r = std::hypot(q[1], q[2]);
  const double theta = 2.0 * axis_angle(h) - axis_angle(q);
  return {2.0 * plane_x - q[0], r * std::cos(theta), r * std::sin(theta)};
}

// Replaces the mandrel and envelope profiles by their full mirrored forms.
void make_profiles_full(Session& session) {
  MandrelState& mandrel = session.mandrel;
  auto expand = [&](std::array<ProfileRow, kProfileCapacity>& table, int& count) {
    std::array<XrPoint, kProfileCapacity> full{};
    int full_count = 0;
    expand_xr_arcs(session, 1, mandrel.symmetry_flag,
                   std::span<const ProfileRow>(table.data(), static_cast<std::size_t>(count)),
                   count, full, full_count, kMaxProfileRows);
    full_count = std::clamp(full_count, 0, kMaxProfileRows);
    table = {};
    for (int i = 0; i < full_count; ++i)
      table[static_cast<std::size_t>(i)] = {full[static_cast<std::size_t>(i)].x,
                                            full[static_cast<std::size_t>(i)].r, 0.0f, 0.0f};
    count = full_count;
  };
  expand(mandrel.MAN, mandrel.NOPNT);
  expand(mandrel.envelope_profile, mandrel.envelope_count);
}

void report_hoops(Session& session, const Points& p) {
  const std::string rule(30, '>');
  auto hoop = [&](const char* title, const Vec3& q) {
    text_window_write(session, title);
    text_window_write(session, fill_xxx_real("Axial Position: xxxxxxxxxx", "(F0.2)", q[0]));
    text_window_write(
        session, fill_xxx_real("Band centre radius: xxxxxxxxxx", "(F0.2)", std::hypot(q[1], q[2])));
  };
  text_window_write(session, rule);
  hoop("First hoop point Data:", p.front());
  text_window_write(session, rule);
  hoop("Second hoop point Data:", p.back());
  text_window_write(session, rule);
}

}  // namespace

double path_turn(const std::vector<Vec3>& points) {
  double turn = 0;
  if (points.empty()) return turn;
  // Each angle once: it ends one step and starts the next.
  double before = axis_angle(points.front());
  for (std::size_t k = 1; k < points.size(); ++k) {
    const double after = axis_angle(points[k]);
    turn += wrap_step(before - after);
    before = after;
  }
  return turn;
}

int cut_payout_path(Session& session, PreparedPath& path) {
  PayoutState& store = session.payout;
  const CircuitRecord circuit = store.circuit_table[static_cast<std::size_t>(store.path_count)];
  path.points.clear();
  path.elements.clear();
  path.points.reserve(static_cast<std::size_t>(std::clamp(circuit.count, 0, kPathCapacity)));
  path.elements.reserve(path.points.capacity());
  for (int i = 0; i < circuit.count; ++i) {
    const auto slot = static_cast<std::size_t>(circuit.first + i);
    path.points.push_back(store.path_xyz[slot]);
    path.elements.push_back(store.path_element[slot]);
  }
  if (path.points.empty()) return refuse(session, kMsgNoHoop);
  int status = symmetry_mode(session, path);
  if (status == 0 && path.mode != kStartsOnPlane) status = cut_first_hoop(session, path);
  if (status == 0 && path.mode != kEndsOnPlane) status = cut_last_hoop(session, path);
  if (status < 0) return status;
  drop_fragments(session, path);
  store_path(session, path);
  return 0;
}

int choose_path_pattern(Session& session, PreparedPath& path, PayoutRun& run) {
  const double a = path_turn(path.points);
  path.turn = a;
  const int type = session.program.winding_type;
  path.fitted = type != 47 && type != 13;
  if (!path.fitted) {
    run.rotation_per_circuit = static_cast<float>(a);
    return 0;
  }
  path.rotation = path.mode == kNoSymmetryEnd ? 2.0 * a : 4.0 * a;
  int found = 0;
  double dwell_value = 0;
  get_reapay_var(session, "DWELL-MODE", found, dwell_value);
  path.dwell_mode = found == 0 ? static_cast<int>(round_half_away(dwell_value)) : 0;
  int pattern = 0;
  int status = 0;
  choose_band_pattern(session, std::abs(path.rotation) * kDegreesPerRadian, path.factor, path.split,
                      path.dwell_mode, 1, pattern, get_band_pattern_mode(session, 1), status);
  if (status < 0) return status;
  run.rotation_per_circuit = static_cast<float>(path.factor * path.rotation);
  return 0;
}

int fit_payout_path(Session& session, PreparedPath& path) {
  if (!path.fitted) return 0;
  path.turn.reset();
  const int status =
      fit_turn(session, path, path.rotation, path.factor, path.split, path.dwell_mode);
  if (status < 0) return status;
  if (path.mode == kStartsOnPlane) {
    std::reverse(path.points.begin(), path.points.end());
    std::reverse(path.elements.begin(), path.elements.end());
  }
  if (path.mode != kNoSymmetryEnd) {
    const std::size_t n = path.points.size();
    if (!fits(session, 2 * n - 1)) return store_full(session);
    const Vec3 turning = path.points.back();
    for (std::size_t j = 1; j < n; ++j) {
      path.points.push_back(half_turn_image(path.points[n - 1 - j], turning, path.plane_x));
      path.elements.push_back(path.elements[n - 1 - j]);
    }
    make_profiles_full(session);
  }
  store_path(session, path);
  return 0;
}

void finish_payout_path(Session& session, const PreparedPath& path, PayoutRun& run) {
  report_hoops(session, path.points);
  PayoutState& store_state = session.payout;
  store_state.circuit_start_dir[static_cast<std::size_t>(store_state.path_count)] =
      start_direction(session, path.points);
  run.turn_sense = path.turn ? *path.turn : path_turn(path.points);
}

}  // namespace wyndra
