#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <string>
#include <string_view>

#include "base/angle_constants.h"
#include "base/edit_format.h"
#include "base/question_dialog.h"
#include "base/rounding.h"
#include "base/session.h"
#include "base/single_field.h"
#include "base/text_output.h"
#include "base/value_dialog.h"
#include "base/warnings.h"
#include "designs/axisymmetric/edge_wound/profile_stations.h"
#include "designs/axisymmetric/edge_wound/tape_lean.h"
#include "designs/axisymmetric/formwiz_designers.h"
#include "designs/axisymmetric/framework/formwiz_state.h"
#include "designs/axisymmetric/framework/laid_payout.h"
#include "mandrel/mandrel_reader.h"
#include "payout/payout_emitter.h"
#include "payout/payout_point_limit.h"

namespace wyndra {
namespace {

constexpr int kPayoutEdgeWinding = 26;
constexpr int kEdgeWindingView = 6;
constexpr int kMsgChangeData = 185;       // "Change data?"
constexpr int kMsgNoStation = 48;         // "Error In Man_Surf_Dist"
constexpr int kMsgNotPositive = 778;      // "Error: Value zero or negative"
constexpr int kMsgNotAxisymmetric = 101;  // "Option not available for non-axisymetric winding"
constexpr std::string_view kWhat = "the edge winding";
constexpr int kYes = 1;
constexpr int kRealValue = 0;
constexpr int kIntegerValue = 1;
constexpr double kLookAhead = 0.001;      // radians to the point the direction aims at
constexpr int kFewestPoints = 2;          // per half revolution
constexpr double kUnansweredPoints = 18;  // points per half revolution before any answer
constexpr double kWidestTape = 1000000;   // as wide as any sheet takes a band

struct EdgeValues {
  double Xs = 0;  // start and finish X on the mandrel
  double Xf = 0;
  double alpha = 0;  // tape alpha angle, degrees
  double w = 0;      // tape width
  double t = 0;      // tape thickness
  double Lf = 0;     // free tape length
  double n = kUnansweredPoints;
};

// Asks the seven values, again while the user wants to change them. A
// cancelled prompt keeps the value it had.
void ask_values(Session& session, EdgeValues& v) {
  struct Prompt {
    int message;
    int type;
    double EdgeValues::*value;
  };
  static constexpr std::array<Prompt, 7> kPrompts{{{154, kRealValue, &EdgeValues::Xs},
                                                   {155, kRealValue, &EdgeValues::Xf},
                                                   {156, kRealValue, &EdgeValues::alpha},
                                                   {157, kRealValue, &EdgeValues::w},
                                                   {158, kRealValue, &EdgeValues::t},
                                                   {159, kRealValue, &EdgeValues::Lf},
                                                   {188, kIntegerValue, &EdgeValues::n}}};
  for (;;) {
    for (const Prompt& p : kPrompts) {
      int status = 0;
      ask_value(session, p.type, p.message, 0, 1, v.*p.value, status, 0);
    }
    int answer = 0;
    ask_yes_no(session, kMsgChangeData, answer, 0);
    if (answer != kYes) return;
  }
}

// The tape's centre at mandrel rotation theta, with the profile's station
// there; false (after message 48) when the spiral has run off the profile.
struct Tape {
  const ProfileStations& stations;
  double lean;     // alpha, radians
  double advance;  // arc length per radian of mandrel rotation
  double offset;   // of the tape centre from its edge on the mandrel, axially and radially

  bool centre(Session& session, double theta, double& x, Vec3& point) const {
    double r = 0;
    if (!stations.at(theta * advance, x, r)) {
      warning_box_by_number(session, kMsgNoStation);
      return false;
    }
    const double rp = r + offset;
    point = Vec3{x - offset, rp * std::sin(theta), rp * std::cos(theta)};
    return true;
  }
};

// Lays the spiral from Xs until it passes Xf (or goes back past Xs), one
// point every delta of rotation. theta ends at the last point's rotation;
// false when the spiral ran off the profile first.
bool lay_spiral(Session& session, const Tape& tape, double xs, double xf, double delta,
                double& theta) {
  const Vec3 zero{};
  for (theta = 0;; theta += delta) {
    double x = 0;
    double ahead_x = 0;
    Vec3 point{};
    Vec3 ahead{};
    if (!tape.centre(session, theta, x, point) ||
        !tape.centre(session, theta + kLookAhead, ahead_x, ahead))
      return false;
    Vec3 direction{ahead[0] - point[0], ahead[1] - point[1], ahead[2] - point[2]};
    const double norm = std::hypot(direction[0], direction[1], direction[2]);
    if (norm > 0)
      for (double& c : direction) c /= norm;
    Vec3 eye{};
    const int status = emit_path_point(session, eye, kEmitWrite, point, direction,
                                       tape_lean_vector(tape.lean, theta), zero, zero);
    if (status == kEmitWriteError) return false;
    // More points than a payout holds: the count refuses the winding.
    if (session.payout.emitter.emitted_point_count > kMaxPayoutPoints) return true;
    // The first point lies at the start itself.
    if ((theta > 0 && x < xs) || x >= xf) return true;
  }
}

// The payout file's name: the mandrel file's up to its first full stop,
// then "PAY".
std::string payout_name_of(const std::string& mandrel) {
  const std::size_t dot = mandrel.find('.');
  return dot == std::string::npos ? mandrel + ".PAY" : mandrel.substr(0, dot + 1) + "PAY";
}

int wind_edge(Session& session, std::string& name) {
  MandrelState& m = session.mandrel;
  int ask = 1;
  int status = 0;
  read_mnd(session, 0, ask, status);
  if (status < 0) return status;
  // The spiral follows an X,R profile; a mesh mandrel has none.
  if (m.mesh_mandrel == 1) {
    warning_box_by_number(session, kMsgNotAxisymmetric);
    return -1;
  }

  EdgeValues v;
  ask_values(session, v);
  // A tape of negative thickness would wind backwards (one of none is
  // refused below, with the advance); one leaning 90 degrees or more lies
  // flat or winds backwards.
  const auto refuse = [&](std::string_view what, double value) {
    show_error_text(session, std::string(what) + ": " + format_real("(G0.6)", value).value_or(""));
    return -1;
  };
  if (!(v.t >= 0)) return refuse("Tape Thickness must be above 0", v.t);
  // The payout states the tape's width as its band width, which its reader
  // takes only above 0 and within a single-precision field.
  if (!(v.w > 0)) return refuse("Tape Width must be above 0", v.w);
  if (!(v.w <= kWidestTape)) return refuse("Tape Width must be at most 1000000", v.w);
  if (!single_field_holds(v.w)) return refuse(single_field_fault("Tape Width", v.w), v.w);
  // The spiral runs from the start towards a finish beyond it.
  if (!(v.Xf > v.Xs))
    return refuse("Finish Mandrel X Position must lie beyond the start " +
                      format_real("(G0.6)", v.Xs).value_or(""),
                  v.Xf);
  if (!(v.Lf >= 0)) return refuse("Free Tape Length must not be below 0", v.Lf);
  if (!(std::fabs(v.alpha) < 90)) {
    show_error_text(session, "Tape Alpha Angle (Degrees) must lie between -90 and 90: " +
                                 format_real("(G0.6)", v.alpha).value_or(""));
    return -1;
  }
  const int n = std::max(kFewestPoints, nint(v.n));
  EmitterSettings& settings = session.payout.emitter.settings;
  settings.clearance_mode_word = 0;
  settings.clearance_distance = v.Lf;
  const double lean = v.alpha / kDegreesPerRadian;

  if (m.NOPNT < 2) {
    show_error_text(session, "The mandrel has no profile to wind along: " +
                                 std::to_string(std::max(m.NOPNT, 0)) + " points");
    return -1;
  }
  const std::span<const ProfileRow> rows(m.MAN.data(), static_cast<std::size_t>(m.NOPNT));
  const auto xs = static_cast<float>(v.Xs);
  if (xs < rows.front().x || xs >= rows.back().x) {
    refuse("Start Mandrel X Position must lie on the profile, from " +
               format_real("(G0.6)", rows.front().x).value_or("") + " to before " +
               format_real("(G0.6)", rows.back().x).value_or(""),
           v.Xs);
    return -2;
  }
  // A tape that advances nothing per revolution would never leave the start.
  const double advance = v.t / (2 * kPi * std::cos(lean));
  if (!(advance != 0) || !std::isfinite(advance)) {
    warning_box_by_number(session, kMsgNotPositive);
    return -1;
  }
  // The spiral advances at least as far along the profile as along the
  // axis, so the axial run alone tells a winding no payout could hold.
  const double fewest = std::max(0.0, v.Xf - v.Xs) / advance / (kPi / n);
  if (!payout_points_fit(session, kWhat, fewest)) return -1;
  const ProfileStations stations(rows, xs);
  const Tape tape{stations, lean, advance, v.w / 2 * std::cos(lean)};

  const std::string mandrel = m.mandrel_file_name;
  session.program.payout_file_name = payout_name_of(mandrel);
  session.program.reapay_count = 0;
  session.payout.payout_type = kPayoutEdgeWinding;
  double theta = 0;
  bool on_profile = true;
  PayoutHeader header;
  const auto lay = [&] {
    on_profile = lay_spiral(session, tape, xs, v.Xf, kPi / n, theta);
    header.angt = static_cast<float>(theta * kDegreesPerRadian);
    // A spiral that ran off the profile keeps what it laid up to its end.
    return on_profile || session.payout.emitter.emitted_point_count > 0;
  };
  header.no_passes = 1;
  header.clearance = v.Lf;
  header.band_width = static_cast<float>(v.w);
  header.mandrel_name = mandrel;
  header.type = kPayoutEdgeWinding;
  if (!write_laid_payout(session, header, lay, kWhat)) return -1;
  name = session.program.payout_file_name;
  text_window_write(session, "Edge Winding Completed");
  if (!on_profile) return -1;
  session.designs.formwiz.result_written = true;
  return 0;
}

}  // namespace

void edge_winding_design(Session& session, std::string& name, int& name_length, int& status) {
  text_window_write(session, "Edge Winding entered");
  session.program.display_mode = kEdgeWindingView;
  status = wind_edge(session, name);
  session.program.display_mode = 0;
  name_length = static_cast<int>(name.size());
}

}  // namespace wyndra
