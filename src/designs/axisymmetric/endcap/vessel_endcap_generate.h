#pragma once

#include "designs/axisymmetric/endcap/vessel_endcap_data.h"

namespace wyndra {

struct Session;

// Winds the vessel of the sheet: checks the values (each error listed in
// the log and counted), builds the mandrel, lays one circuit and saves the
// mandrel and its payout (type 37) together, then reports in the text window. errors is
// the number of input errors listed, 0 when the design was made or given up
// without one (a warning box then said why).
void vessel_endcap_generate(Session& session, const VesselParameters& v, int& errors);

}  // namespace wyndra
