/*
 * Fills the session's shared build-up options from unit defaults, the post settings and the
 * material data, and derives a ply thickness from them. That thickness divides by the tex_divisor
 * which the defaults set.
 */
#include "analysis/thickness/thickness_options.h"

#include "analysis/analysis_commands.h"
#include "analysis/thickness/thickness_build_up.h"
#include "base/session.h"

namespace wyndra {
namespace {

constexpr float kClearanceMm = 50.0f;
constexpr float kClearanceInch = 2.0f;
constexpr float kBandWidthMm = 5.0f;
constexpr float kBandWidthInch = 0.2f;
constexpr float kFilterAngle = 12.0f;
constexpr float kTexDivisor = 1000.0f;
constexpr float kSquareMmPerSquareInch = 645.16f;
constexpr int kMaterialDialogs = 1;

// The mass percentage becomes a fraction here: 60 gives 0.6.
void take_material(Session& session) {
  const MaterialData& m = session.payout.material_data;
  BuildUpState& o = session.payout.build_up;
  o.resin_density = static_cast<float>(m.resin_density);
  o.fibre_density = static_cast<float>(m.fibre_density);
  o.build_up_tex = static_cast<float>(m.fibre_tex);
  o.rovings = m.num_rovings;
  o.fibre_mass_fraction = static_cast<float>(m.fibre_mass_percent / 100.0);
  o.band_width = static_cast<float>(m.material_band_width);
  o.ply_thickness = static_cast<float>(m.band_thickness);
}

}  // namespace

float default_clearance(const Session& session) {
  return session.program.inch_units ? kClearanceInch : kClearanceMm;
}

float default_band_width(const Session& session) {
  return session.program.inch_units ? kBandWidthInch : kBandWidthMm;
}

float ply_thickness_of_material(const Session& session) {
  const BuildUpState& o = session.payout.build_up;
  // Written as a negation so that a NaN width also takes this exit.
  if (!(o.band_width > 0.0f)) return 1.0f;
  const float w = o.fibre_mass_fraction;
  // One roving of 2400 tex with densities 2.6 and 1.1 and w = 0.6 has a section of 2.4 * (0.3846 +
  // 0.6061) = 2.378, which over a width of 5 gives 0.476.
  float t0 = (static_cast<float>(o.rovings) * o.build_up_tex / o.tex_divisor) *
             (1.0f / o.fibre_density + (1.0f - w) / (o.resin_density * w)) / o.band_width;
  // The section comes out in square mm while the width is in inches; a width of 0.2 gives 11.89 /
  // 645.16 = 0.0184 inch.
  if (session.program.inch_units) t0 /= kSquareMmPerSquareInch;
  return t0;
}

void set_thickness_material_defaults(Session& session, int skip_material_dialog, int& status) {
  status = 0;
  BuildUpState& o = session.payout.build_up;
  o.clearance = default_clearance(session);
  o.tex_divisor = kTexDivisor;
  const auto& sm = session.post.sm;
  o.filter_angle = sm.sm_filter_angle > 0.0 ? static_cast<float>(sm.sm_filter_angle) : kFilterAngle;
  // Falls back on the clearance, which must therefore be set first.
  o.filter_length =
      sm.sm_filter_length > 0.0 ? static_cast<float>(sm.sm_filter_length) : o.clearance;
  if (session.payout.material_data.fibre_data_set == 1) {
    take_material(session);
  } else {
    o.resin_density = 1.1f;
    o.fibre_density = 2.6f;
    o.build_up_tex = 2400.0f;
    o.rovings = 1;
    o.fibre_mass_fraction = 0.6f;
    // A positive band width already in the options is kept.
    if (!(o.band_width > 0.0f)) o.band_width = default_band_width(session);
  }
  if (skip_material_dialog == 1) return;
  select_materials(session, kMaterialDialogs, status);
  // The dialogs may have changed the material, so it is taken again, but only when they ended with
  // status 0.
  if (status == 0 && session.payout.material_data.fibre_data_set == 1) take_material(session);
}

}  // namespace wyndra
