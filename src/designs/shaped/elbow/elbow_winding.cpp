#include "designs/shaped/elbow/elbow_winding.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/angle_constants.h"
#include "base/edit_format.h"
#include "base/file_save.h"
#include "base/named_file_warnings.h"
#include "base/rounding.h"
#include "base/scratch_file.h"
#include "base/session.h"
#include "base/single_field.h"
#include "base/text_output.h"
#include "base/warnings.h"
#include "designs/axisymmetric/cylindrical_axis_envelope.h"
#include "designs/axisymmetric/framework/par_files.h"
#include "designs/axisymmetric/framework/scratch_payout.h"
#include "designs/axisymmetric/framework/written_payout.h"
#include "path/helix_segments.h"
#include "path/turn_fits.h"
#include "path/turnaround_kernel.h"
#include "payout/emitter_messages.h"
#include "payout/payout_emitter.h"
#include "payout/payout_point_limit.h"
#include "payout/payout_writer.h"

namespace wyndra {
namespace {

constexpr double kFarBeyond = 1'000'000;  // payout points

constexpr double kLargestDwellStep = 2.9845130209103004;  // 171 degrees
constexpr double kTurnStep = 2.5;
constexpr double kHoop = 90.0;
constexpr int kPayoutTypeElbow = 17;
constexpr int kSectionPoints = 60;
constexpr int kLegSections = 16;
constexpr int kBendSections = 29;
// No elbow a machine winds comes near this many points; the bound keeps
// absurd values from running the kernel without end.

constexpr int kMsgNoName = 111;        // "No parametric file name loaded"
constexpr int kMsgTooShort = 207;      // "Cylinder too short, to turn fibre minumum is ..."
constexpr int kMsgCalculating = 226;   // "Calculating please wait"
constexpr int kMsgBands = 293;         // "Number of bands          xxxxxxxxxx"
constexpr int kMsgReadText = 694;      // "Error(s), Read text window"
constexpr int kMsgMandrelOpen = 59;    // "Error opening mandrel file"
constexpr int kMsgMandrelWrite = 865;  // "Error writing mandrel file"

// A segment's frame: where its local origin lies and its turn about Z.
struct Frame {
  Vec3 translation{};
  Vec3 angles{};
};

struct Elbow {
  double R = 0, Rb = 0, h = 0, L = 0, mu = 0, theta = 0;
  int sense = -1;
  double a = 0;      // angular step between two points, radians
  double ad = 0;     // step cap of the helices and dwells
  int nb = 0;        // band circuits
  double dl = 0;     // turn length beyond the hoop's
  double d = 0;      // straight helix length of a leg
  double delta = 0;  // dwell at each end, radians
  Frame leg_a, leg_b, bend;
};

Frame leg_frame(const ElbowValues& v, double h, double side) {
  Frame f;
  f.translation = {side * (v.Rb * std::sin(h) + v.L / 2 * std::cos(h)),
                   v.Xw + v.Rb * std::cos(h) - v.L / 2 * std::sin(h), 0};
  f.angles = {0, 0, -side * h};
  return f;
}

Vec3 torus_point(const Elbow& e, double u, double t) {
  const double ring = e.Rb + e.R * std::sin(t);
  return {std::sin(u) * ring, std::cos(u) * ring, e.R * std::cos(t)};
}

bool emitted(int status) {
  return status >= 0 || status == kEmitYawFailed;
}

// The elbow's section mandrel: 16 sections along leg A, 29 through the bend
// and 16 along leg B, each of 60 points round the tube.
bool write_elbow_mandrel(Session& session, const Elbow& e) {
  const std::string& name = session.mandrel.mandrel_file_name;
  FileSave mnd(session);
  if (!mnd.open(name)) {
    named_file_warning(session, kMsgMandrelOpen, name);
    return false;
  }
  mnd.write_record("SECTIONS");
  mnd.write_record("   1");
  mnd.write_record(format_int("(I4)", 2 * kLegSections + kBendSections).value_or(""));
  mnd.write_record(format_int("(I4)", kSectionPoints).value_or(""));
  EmitterSettings& settings = session.payout.emitter.settings;
  settings.clearance_mode_word = 1;
  settings.keep_close_points = 1;  // every node is numbered, however close
  bool written = true;
  {
    EmitterChannel listing(session.payout.emitter, &EmitterState::listing_channel, mnd);
    const auto node = [&](const Vec3& p, const Frame& f) {
      Vec3 eye{};
      written = emitted(emit_path_point(session, eye, kEmitWrite, p, Vec3{}, Vec3{}, f.translation,
                                        f.angles)) &&
                written;
    };
    const auto ring = [&](const auto& point_at, const Frame& f) {
      for (int j = 1; j <= kSectionPoints; ++j)
        node(point_at((j - 1) * 6.0 / kDegreesPerRadian), f);
    };
    const auto leg = [&](const Frame& f) {
      for (int i = 1; i <= kLegSections; ++i) {
        const double x = -e.L / 2 + e.L * (i - 1) / (kLegSections - 1);
        ring([&](double t) { return Vec3{x, e.R * std::sin(t), e.R * std::cos(t)}; }, f);
      }
    };
    leg(e.leg_a);
    for (int i = 1; i <= kBendSections; ++i) {
      const double u = 2 * e.h * i / (kBendSections + 1) - e.h;
      ring([&](double t) { return torus_point(e, u, t); }, e.bend);
    }
    leg(e.leg_b);
  }
  settings.keep_close_points = 0;
  if (!written || !mnd.commit()) {
    file_warning_box(session, kMsgMandrelWrite, name);
    return false;
  }
  return true;
}

// The payout points the winding lays, counted as the kernel counts them.
double points_laid(const Elbow& e) {
  const double turn = std::fabs(kHoop - e.theta) / kTurnStep + 1;
  const double helix = std::fabs(e.d) / (e.R * e.ad / std::tan(e.theta / kDegreesPerRadian)) + 1;
  const double dwell = std::max(3.0, e.delta / e.ad + 1);
  const double bend = 2 * e.h * std::tan(e.theta / kDegreesPerRadian) * e.Rb / e.R / e.a + 2;
  return e.nb * (4 * turn + 4 * helix + 2 * dwell + 2 * bend);
}

// The clearance mode of the method; false when the cylindrical axis makes no
// envelope (the reason in the text window).
bool set_clearance_mode(Session& session, const ElbowValues& v) {
  EmitterSettings& settings = session.payout.emitter.settings;
  switch (v.clearance_method) {
    case 1:
      settings.clearance_mode_word = 0;
      return true;
    case 2:
      settings.clearance_mode_word = 2;
      return true;
    default:
      return cylindrical_axis_arc(session, v.clearance);
  }
}

// The band circuits, from leg A through the bend to leg B and back.
bool wind_circuits(Session& session, const Elbow& e, double& phi) {
  const auto ok = [](int status) { return status >= 0; };
  const int s = e.sense;
  for (int c = 0; c < e.nb; ++c) {
    double x = -e.L / 2;
    double w = kHoop;
    double step = e.a;
    const Frame& A = e.leg_a;
    const Frame& B = e.leg_b;
    if (!ok(dwell_rotation_points(session, e.delta, x, e.R, e.ad, phi, A.translation, A.angles, s,
                                  1)) ||
        !ok(TURN(session, x, 1, e.R, e.mu, phi, w, e.theta, kTurnStep, A.translation, A.angles, s,
                 1, 0)) ||
        !ok(helix_segment(session, x, e.d, e.R, e.ad, phi, w, A.translation, A.angles, 1.0, s, 1,
                          0)) ||
        !ok(elbow_helix_step(session, e.R, e.Rb, e.h, e.bend.translation, e.bend.angles, 1, e.theta,
                             phi, step, s)))
      return false;
    x = -e.L / 2;
    step = e.a;
    if (!ok(helix_segment(session, x, e.d, e.R, e.ad, phi, w, B.translation, B.angles, 1.0, s, 1,
                          0)) ||
        !ok(TURN(session, x, 1, e.R, e.mu, phi, w, kHoop, kTurnStep, B.translation, B.angles, s, 1,
                 0)) ||
        !ok(dwell_rotation_points(session, e.delta, x, e.R, e.ad, phi, B.translation, B.angles, s,
                                  1)) ||
        !ok(TURN(session, x, -1, e.R, e.mu, phi, w, e.theta, kTurnStep, B.translation, B.angles, s,
                 1, 0)) ||
        !ok(helix_segment(session, x, -e.d, e.R, e.ad, phi, w, B.translation, B.angles, 1.0, s, 1,
                          0)) ||
        !ok(elbow_helix_step(session, e.R, e.Rb, e.h, e.bend.translation, e.bend.angles, -1,
                             e.theta, phi, step, s)))
      return false;
    x = e.L / 2;
    if (!ok(helix_segment(session, x, -e.d, e.R, e.ad, phi, w, A.translation, A.angles, 1.0, s, 1,
                          0)) ||
        !ok(TURN(session, x, -1, e.R, e.mu, phi, w, kHoop, kTurnStep, A.translation, A.angles, s, 1,
                 0)))
      return false;
  }
  return true;
}

}  // namespace

int check_elbow_values(Session& session, const ElbowValues& v) {
  const struct {
    bool refused;
    int label;
  } checks[] = {
      {!(v.R > 0 && std::isfinite(v.R)), 550},
      {!(v.Rb > 0 && std::isfinite(v.Rb)), 557},
      {!(v.bend > 0 && v.bend <= 90), 427},
      {!(v.L > 0 && std::isfinite(v.L)), 558},
      {v.NPR < 10 || v.NPR > 40, 188},
      // The payout's band width is single-precision: a width it would hold
      // as 0 is none.
      {!(v.band_width > 0 && single_field_holds(v.band_width)), 414},
      {v.clearance_method < 1 || v.clearance_method > 3, 560},
      {!(v.clearance > 0 && std::isfinite(v.clearance)), 561},
      {!(v.mu > 0 && std::isfinite(v.mu)), 413},
      {!(v.theta_w > 0 && v.theta_w < 90), 425},
      {!std::isfinite(v.Xw), 559},
      {!std::isfinite(v.phase), 498},
      {!(v.end_dwell >= 0 && std::isfinite(v.end_dwell)), 562},
  };
  int errors = 0;
  for (const auto& check : checks) {
    if (!check.refused) continue;
    console_write_msg(session, check.label);
    ++errors;
  }
  return errors;
}

int elbow_helix_step(Session& session, double R, double Rb, double h, const Vec3& translation,
                     const Vec3& angles, int pass_direction, double theta_w, double& phi,
                     double& step, int rotation_sense) {
  const double s = pass_direction;
  const double K = s * R / (std::tan(theta_w / kDegreesPerRadian) * Rb);
  const double rotation = 2 * h / std::fabs(K);
  // A bend crossed in less than half a step still takes one.
  const int m = std::max(1, nint(rotation / step));
  step = rotation / m;
  const double phi0 = phi;
  const Elbow e{.R = R, .Rb = Rb};
  for (int j = 1; j <= m + 1; ++j) {
    phi = phi0 + (j - 1) * step * rotation_sense;
    const double u = std::fabs(phi - phi0) * K - s * h;
    const double phi2 = phi + std::copysign(0.01, static_cast<double>(rotation_sense));
    const double u2 = std::fabs(phi2 - phi0) * K - s * h;
    const Vec3 p = torus_point(e, u, phi);
    const Vec3 p2 = torus_point(e, u2, phi2);
    Vec3 d{p2[0] - p[0], p2[1] - p[1], p2[2] - p[2]};
    const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    for (double& c : d) c /= length;
    const Vec3 normal{std::sin(u2) * std::sin(phi), std::cos(u2) * std::sin(phi), std::cos(phi)};
    Vec3 eye{};
    const int status = emit_path_point(session, eye, kEmitWrite, p, d, normal, translation, angles);
    if (!emitted(status)) return status;
  }
  return 0;
}

int elbow_calculate(Session& session, const std::string& design_name, ElbowValues& v) {
  // Called directly, the values have not been through the sheet's checks.
  if (check_elbow_values(session, v) > 0) {
    text_window_write(session, "Parameters listed above have data errors");
    return -1;
  }
  const std::string stem = design_stem(design_name);
  if (stem.empty()) {
    warning_box_by_number(session, kMsgNoName);
    return -1;
  }
  session.program.fibre_file_name = stem + ".FIB";
  session.program.payout_file_name = stem + ".PAY";
  session.mandrel.mandrel_file_name = stem + ".MND";
  console_write_msg(session, kMsgCalculating);
  if (v.direction != 1 && v.direction != -1) v.direction = -1;

  Elbow e;
  e.R = v.R;
  e.Rb = v.Rb;
  e.L = v.L;
  e.mu = v.mu;
  e.theta = v.theta_w;
  e.sense = v.direction;
  e.h = v.bend / 114.5915590261646;
  e.a = std::fabs(360.0 / v.NPR) / kDegreesPerRadian;
  e.ad = std::min(kLargestDwellStep, e.a);
  const double bands = kTwoPi * v.R * std::cos(v.theta_w / kDegreesPerRadian) / v.band_width;
  console_msg_real(session, kMsgBands, "(F10.1)", 10, bands);
  e.nb = std::isfinite(bands) && bands < 1e9 ? nint(bands) : 1'000'000'000;
  console_msg_int(session, kMsgBands, "(I10)", 10, e.nb);
  e.nb = std::max(e.nb, 1);

  e.dl = turn_length_fit(v.R, v.mu, v.theta_w) - turn_length_fit(v.R, v.mu, kHoop);
  if (!(e.dl <= v.L)) {
    console_msg_real(session, kMsgTooShort, "(F10.2)", 10, e.dl);
    warning_box_by_number(session, kMsgReadText);
    return -1;
  }
  e.d = v.L - e.dl;
  e.leg_a = leg_frame(v, e.h, -1);
  e.leg_b = leg_frame(v, e.h, 1);
  e.bend.translation = {0, v.Xw, 0};
  const double tan_w = std::tan(v.theta_w / kDegreesPerRadian);
  const double T =
      4 * turn_angle_fit(v.mu, v.theta_w) + 4 * e.h * v.Rb * tan_w / v.R + 4 * e.d * tan_w / v.R;
  const int n = nint(T / kTwoPi + 0.5);
  e.delta = v.end_dwell / kDegreesPerRadian + ((kTwoPi * n - T) + kTwoPi / e.nb) / 2;
  // A winding far beyond what a payout holds is refused at once; the count
  // foreseen runs a little high, so the count as laid decides the rest.
  const double foreseen = points_laid(e);
  if (!(foreseen <= kFarBeyond) && !payout_points_fit(session, "one elbow winding", foreseen))
    return -1;

  SaveGroup files(session);
  text_window_write(session, "****Nstep=60,nsect1=15,nsect2=30*****");
  EmitterSettings& settings = session.payout.emitter.settings;
  settings.clearance_distance = v.clearance;
  if (!write_elbow_mandrel(session, e)) return -1;
  if (!set_clearance_mode(session, v)) return -1;

  // The points go to a scratch file first: the header carries their count.
  ScratchFile scratch;
  FileSave points_file(session);
  if (scratch.path().empty() || !points_file.open_scratch(scratch.path())) {
    scratch_file_warning(session, kMsgFileOpenError, scratch.path());
    return -1;
  }
  double phi = v.phase / kDegreesPerRadian;
  {
    EmitterChannel channel(session.payout.emitter, &EmitterState::payout_channel, points_file,
                           keep_written_payout(session));
    const bool wound = wind_circuits(session, e, phi);
    if (!wound || !points_file.commit()) {
      if (wound) scratch_file_warning(session, kMsgFileWriteError, scratch.path());
      return -1;
    }
  }
  // The count as laid, before the payout or the fibre file is written (the
  // mandrel goes with them).
  if (!payout_points_fit(session, "one elbow winding",
                         static_cast<double>(session.payout.emitter.emitted_point_count)))
    return -1;
  session.program.reapay_count = 0;
  const EmitterState& emitter = session.payout.emitter;
  PayoutHeader header;
  header.no_passes = 1;
  header.clearance = v.clearance;
  header.band_width = static_cast<float>(v.band_width);
  header.angt = static_cast<float>(phi * kDegreesPerRadian);
  header.point_count = emitter.emitted_point_count;
  header.mandrel_name = session.mandrel.mandrel_file_name;
  header.type = kPayoutTypeElbow;
  header.circuit_fibre_length = emitter.circuit_fibre_length;
  session.payout.payout_type = kPayoutTypeElbow;
  FileSave fibre(session);
  if (!fibre.open(session.program.fibre_file_name)) {
    fibre_file_warning(session, kMsgPayoutOpenError);
    return -1;
  }
  if (!write_payout_behind_header(session, header, scratch.path(), &fibre)) return -1;
  if (!fibre.commit()) {
    fibre_file_warning(session, kMsgPayoutWriteError);
    return -1;
  }
  files.keep();
  session.designs.formwiz.result_written = true;
  return 0;
}

}  // namespace wyndra
