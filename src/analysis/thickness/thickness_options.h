#pragma once

namespace wyndra {

struct Session;

// The defaults the options take when no better value is known: the
// payout clearance and the band width in the current unit.
float default_clearance(const Session& session);
float default_band_width(const Session& session);

// The ply thickness the options' material gives a band of the options'
// width: the band's cross-section (the rovings' fibre and the resin that
// the mass fraction implies) over its width, in the current unit; 1.0 when
// the band width is not positive.
float ply_thickness_of_material(const Session& session);

}  // namespace wyndra
