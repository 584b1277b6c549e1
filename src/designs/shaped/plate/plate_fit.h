#pragma once

#include "designs/shaped/plate/plate_path.h"

namespace wyndra {

struct Session;

// The wind angles of a plate winding after the fit: the fibre advances by
// n band widths per cycle. Angles are complements of the wind angle, in
// radians, single precision as the geometry is computed.
struct PlateFit {
  float beta = 0;  // front face, outward pass
  float a1 = 0;    // rear face, outward pass
  float a2 = 0;    // front face, return pass
  float a3 = 0;    // rear face, return pass
  float adv = 0;   // X advance per circuit (its size: a negative angle winds towards -X)
  float k = 0;     // adv / BWID
  int n = 0;       // k rounded: 1 is a hoop winding
  int N = 0;       // circuits per pass
  float WL = 0;    // wound length
  float usable_start = 0;
};

// Checks and corrects the values, counting the errors; every error and
// correction is reported. False when there is an error.
bool check_plate_parameters(Session& session, PlateParameters& p);

// Lists the values in the text window under the stem of the output files.
void list_plate_parameters(Session& session, const std::string& stem, const PlateParameters& p);

// Fits the wind angle and places the winding on the plate (XSTART may
// change). False, after a message, when the fit does not settle or the
// winding would take more points than a payout file can hold.
bool fit_plate_wind_angle(Session& session, PlateParameters& p, PlateFit& fit);

// The fibre's run over half a turn of the slot, which each face's angle
// turns into X advance: the flat height and half the edge circle.
float plate_half_turn(const PlateParameters& p);

// Shows the fitted values.
void report_plate_fit(Session& session, const PlateParameters& p, const PlateFit& fit);

}  // namespace wyndra
