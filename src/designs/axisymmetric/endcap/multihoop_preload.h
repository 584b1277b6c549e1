#pragma once

#include "designs/axisymmetric/endcap/vessel_endcap_data.h"

namespace wyndra {

struct Session;

// Create Multi-Hoop: asks for the number of hoop layers and their step-ins,
// loads the multi-hoop record with hoops alternating between the ends of
// the vessel's cylinder on its existing mandrel, opens the Multi-Hoop dialog
// and, after its Calculate, winds them and shows the payout.
void preload_vessel_multihoop(Session& session, const VesselParameters& v);

}  // namespace wyndra
