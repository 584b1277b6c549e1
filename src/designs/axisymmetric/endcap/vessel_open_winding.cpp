// The open-ended vessel: one circuit composed of the dome paths of its caps,
// friction turnarounds at its open ends, helical passes over the cylinder
// and dwells. A first pass measures the rotation for the band pattern; the
// second writes the payout file.
#include <cmath>
#include <string>

#include "base/angle_constants.h"
#include "base/file_save.h"
#include "base/header_variables.h"
#include "base/named_file_warnings.h"
#include "base/scratch_file.h"
#include "base/session.h"
#include "base/warnings.h"
#include "designs/axisymmetric/endcap/endcap_dome_path.h"
#include "designs/axisymmetric/endcap/vessel_winding_run.h"
#include "designs/axisymmetric/framework/scratch_payout.h"
#include "mandrel/mandrel_writer.h"
#include "path/band_patterns.h"
#include "path/helix_segments.h"
#include "path/turn_fits.h"
#include "path/turnaround_kernel.h"
#include "payout/emitter_messages.h"
#include "payout/payout_emitter.h"
#include "payout/payout_point_limit.h"
#include "payout/payout_writer.h"

namespace wyndra {
namespace {

constexpr double kHoop = 90.0;
constexpr double kTurnStep = 2.5;  // degrees of wind angle per turn point
constexpr int kTurnRecordInterval = 3;
constexpr double kHelixSpacing = kPi / 20;             // rotation between helix points
constexpr double kDwellSpacing = 0.20943951023931962;  // 12 degrees
constexpr int kWindingType = 37;
constexpr int kMsgNoFriction = 632;  // "no solution found, check input data"

enum class Laid { done, no_friction, failed };

// One circuit, from the left end out to the right and back.
class Circuit {
 public:
  Circuit(Session& session, VesselRun& run, double scale, const std::array<double, 2>& dwell)
      : session_(session), run_(run), scale_(scale), dwell_(dwell) {
    turn_ = turn_length_fit(run.r1, run.mu, run.wind_angle);
    const int ends = (run.cap_type[0] == kCapNone) + (run.cap_type[1] == kCapNone);
    helix_ = run.length - ends * (run.band_width / 2 + turn_);
  }

  Laid lay() {
    const double half = run_.length / 2;
    // Left end, outward.
    if (has_cap(0)) {
      if (const Laid d = dome(0, kDomeOut, dwell_[0] / 2); d != Laid::done) return d;
      x_ = -half;
    } else {
      x_ = -half + run_.band_width / 2;
      if (!turn(1, kHoop, run_.wind_angle)) return Laid::failed;
    }
    if (!helix(helix_)) return Laid::failed;
    // Right end: over the dome and back, or turn, dwell and turn back.
    if (has_cap(1)) {
      if (const Laid d = dome(1, kDomeThrough, dwell_[1]); d != Laid::done) return d;
      x_ = half;
    } else {
      if (!turn(1, run_.wind_angle, kHoop) || !dwell(dwell_[1]) ||
          !turn(-1, kHoop, run_.wind_angle))
        return Laid::failed;
    }
    if (!helix(-helix_)) return Laid::failed;
    // Left end, inward.
    if (has_cap(0)) return dome(0, kDomeIn, dwell_[0] / 2);
    if (!turn(-1, run_.wind_angle, kHoop) || !dwell(dwell_[0])) return Laid::failed;
    return Laid::done;
  }

  double rotation() const { return phi_; }

 private:
  bool has_cap(int side) const { return run_.cap_type[static_cast<std::size_t>(side)] != kCapNone; }

  Laid dome(int side, int mode, double dwell_angle) {
    const auto i = static_cast<std::size_t>(side);
    DomePathCall call;
    call.wind_angle = run_.wind_angle;
    call.opening_radius = run_.opening[i];
    call.k = run_.dir;
    call.cap_type = run_.cap_type[i];
    call.cap = run_.cap[i];
    call.mode = mode;
    call.mirror = side == 0 ? 1 : 0;
    call.datum = {side == 0 ? -run_.length / 2 : run_.length / 2, 0, 0};
    call.sense = scale_;
    call.dwell_flag = 1;
    call.dwell_angle = dwell_angle;
    double friction = 0;
    const int status = endcap_dome_path(session_, call, phi_, friction);
    if (status == kDomeNoFriction || status == kDomeCapRefused) return Laid::no_friction;
    if (status != 0) return Laid::failed;
    run_.friction[i] = friction;
    run_.friction_found[i] = true;
    return Laid::done;
  }

  bool turn(int sense, double from, double to) {
    const ProfileLine cylinder{-run_.length, run_.r1, run_.length, run_.r1};
    const Vec3 zero{};
    double alpha = from;
    return friction_turnaround(session_, x_, sense, cylinder, run_.r1, run_.mu, phi_, alpha, to,
                               kTurnStep, zero, zero, run_.dir, kTurnRecordInterval, 1,
                               scale_) >= 0;
  }

  bool helix(double length) {
    const Vec3 zero{};
    return helix_segment(session_, x_, length, run_.r1, kHelixSpacing, phi_, run_.wind_angle, zero,
                         zero, scale_, run_.dir, 1, 1) >= 0;
  }

  bool dwell(double angle) {
    const Vec3 zero{};
    return dwell_rotation_points(session_, angle, x_, run_.r1, kDwellSpacing, phi_, zero, zero,
                                 run_.dir, 1) >= 0;
  }

  Session& session_;
  VesselRun& run_;
  double scale_;
  std::array<double, 2> dwell_;
  double turn_ = 0;
  double helix_ = 0;
  double x_ = 0;
  double phi_ = 0;
};

// One pass of the circuit into a scratch file; false after a warning when
// it could not be laid.
bool lay_pass(Session& session, VesselRun& run, double scale, const std::array<double, 2>& dwell,
              const std::string& scratch, double& rotation) {
  FileSave points(session);
  if (scratch.empty() || !points.open_scratch(scratch)) {
    scratch_file_warning(session, kMsgFileOpenError, scratch);
    return false;
  }
  EmitterChannel channel(session.payout.emitter, &EmitterState::payout_channel, points);
  Circuit circuit(session, run, scale, dwell);
  const Laid laid = circuit.lay();
  if (laid == Laid::no_friction) {
    warning_box_by_number(session, kMsgNoFriction);
    return false;
  }
  if (laid != Laid::done) return false;
  if (!points.commit()) {
    scratch_file_warning(session, kMsgFileWriteError, scratch);
    return false;
  }
  rotation = circuit.rotation();
  return true;
}

void store_pattern_keys(Session& session, int pattern, int dwell_mode, double progression,
                        double pattern_rotation) {
  pay_var_set_int(session, 1, "$BAND-PAT-NO=xxxxxx", "(i0)", pattern);
  pay_var_set_int(session, 1, "$DWELL-MODE=xxxxxx", "(i0)", dwell_mode);
  pay_var_set_real(session, 1, "$DWELL-SPLIT-LH=xxxxxx", "(f0.3)", 0.0);
  pay_var_set_real(session, 1, "$PROGRESSION=xxxxxx", "(g0)", progression);
  pay_var_set_real(session, 1, "$ROTATION-PRE-PATTERN=xxxxxx", "(g0)", pattern_rotation);
  pay_var_set_real(session, 1, "$ROTATION-POST-PATTERN=xxxxxx", "(g0)",
                   pattern_rotation * progression);
}

}  // namespace

bool wind_open_ended_vessel(Session& session, VesselRun& run) {
  session.program.reapay_count = 0;
  ScratchFile scratch;

  // The first pass measures the rotation of one circuit.
  double rho = 0;
  if (!lay_pass(session, run, 1.0, {0, 0}, scratch.path(), rho)) return false;
  rho *= kDegreesPerRadian;

  session.payout.no_passes = run.passes;
  int dwell_mode = 1;
  int pattern = 0;
  double progression = 1;
  double split = 0;
  int status = 0;
  choose_band_pattern(session, rho, progression, split, dwell_mode, 0, pattern, 2, status);
  const double pattern_rotation = session.path.band_pattern.rotation;
  store_pattern_keys(session, pattern, dwell_mode, progression, pattern_rotation);
  if (status < 0) return false;

  // The extra rotation of the pattern: a dwell at the open end (the right
  // one when both are open), or a scale on every rotation.
  std::array<double, 2> dwell{0, 0};
  double scale = progression;
  if (dwell_mode == 1) {
    const double extra = (rho * progression - rho) / kDegreesPerRadian;
    dwell[run.cap_type[0] == kCapNone && run.cap_type[1] != kCapNone ? 0 : 1] = extra;
    scale = 1;
  }

  double laid = 0;
  if (!lay_pass(session, run, scale, dwell, scratch.path(), laid)) return false;
  // The helices were counted before; the turns and the dwell only now.
  if (!payout_points_fit(session, "the vessel", session.payout.emitter.emitted_point_count))
    return false;
  run.circuit_length = session.payout.emitter.circuit_fibre_length;
  PayoutHeader header;
  header.no_passes = run.passes;
  header.clearance = run.clearance;
  header.band_width = static_cast<float>(run.band_width);
  header.angt = static_cast<float>(rho * progression / kDegreesPerRadian);
  header.point_count = session.payout.emitter.emitted_point_count;
  header.mandrel_name = run.mandrel_name;
  header.mesh_mandrel = 0;
  header.type = kWindingType;
  header.circuit_fibre_length = run.circuit_length;
  // The mandrel and the payout stand or fall together.
  SaveGroup files(session);
  if (!write_mnd_text(session, run.mandrel_text)) return false;
  if (!write_payout_behind_header(session, header, scratch.path())) return false;
  files.keep();
  return true;
}

}  // namespace wyndra
