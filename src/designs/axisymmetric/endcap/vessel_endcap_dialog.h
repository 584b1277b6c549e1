#pragma once

#include <memory>

#include "designs/axisymmetric/endcap/vessel_endcap_data.h"
#include "platform/dialog_model.h"

namespace wyndra {

struct Session;

inline constexpr int kVesselDialog = 175;

// Controls of the vessel dialog.
namespace vessel_id {
inline constexpr int open = 1123;
inline constexpr int save = 1124;
inline constexpr int calculate = 1129;
inline constexpr int create_multihoop = 1137;
inline constexpr int material = 1135;
inline constexpr int help_geometry = 1063;
inline constexpr int help_envelope = 1339;
inline constexpr int help_winding = 1340;
inline constexpr int exit = 2;
inline constexpr int left_cap = 1333;
inline constexpr int right_cap = 1332;
inline constexpr int two_axis = 1199;
inline constexpr int non_geodesic = 1200;
inline constexpr int joining_path = 1201;
inline constexpr int start_right = 1204;
inline constexpr int zero_wind = 1001;
}  // namespace vessel_id

// The value box of Pn, n = 1..18.
int vessel_value_box(int n);
// The check box of On, n = 1..5.
int vessel_option_box(int n);

// Brings the cap lists, the enabled boxes and the check marks in line with
// the cap types and the options (and clears "Non-Geodesic" where it cannot
// apply).
void vessel_endcaps_controls(VesselParameters& v, platform::Dialog& d);

// Dialog 175 over the kept vessel sheet, which it resets to the defaults
// when it opens. It ends with vessel_id::calculate, create_multihoop or exit,
// the sheet read from the boxes for the first two.
std::unique_ptr<platform::Dialog> make_vessel_endcaps_dialog(Session& session);

}  // namespace wyndra
