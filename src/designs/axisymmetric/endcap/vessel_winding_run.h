#pragma once

#include <array>
#include <string>

#include "designs/axisymmetric/endcap/cap_way.h"
#include "designs/axisymmetric/endcap/endcap_profiles.h"
#include "designs/axisymmetric/endcap/vessel_endcap_data.h"

namespace wyndra {

struct Session;

// The vessel sheet as the generator works with it. Index 0 is the left
// (X-) end, 1 the right.
struct VesselRun {
  double r1 = 0;
  double length = 0;
  double clearance = 0;   // C1
  double wind_angle = 0;  // degrees
  double band_width = 0;
  double mu = 0;
  int dir = 1;
  int passes = 0;
  bool start_right = false;
  std::array<int, 2> cap_type{};
  std::array<CapTriple, 2> cap{};
  std::array<double, 2> opening{};    // where the path turns on each cap
  std::array<double, 2> band_edge{};  // reported only
  std::array<double, 2> friction{};   // found for each dome
  std::array<bool, 2> friction_found{};
  std::array<CapWay, 2> way{};  // a closed vessel's way over each cap
  double circuit_length = 0;
  std::string mandrel_name;
  // The mandrel file, saved with the payout once the winding is laid.
  std::string mandrel_text;
};

// The label of value Pn as the sheet shows it (P1..P18 bar the caps' R2
// and R3), in the log's encoding, without trailing blanks.
std::string vessel_field_name(Session& session, int n);

// The ways over a closed vessel's caps, after the checks and the mandrel's
// tables: each cap's refusal listed in the log (named by the sheet's field
// that puts the turn there) and counted; the count.
int plan_closed_vessel(Session& session, VesselRun& run, bool non_geodesic);

// The two ways of winding, after the checks and the mandrel. Each returns
// false when the design was given up (the reason already shown).
bool wind_open_ended_vessel(Session& session, VesselRun& run);
bool wind_closed_vessel(Session& session, VesselRun& run);

// The report in the text window.
void report_vessel_winding(Session& session, const VesselRun& run);

}  // namespace wyndra
