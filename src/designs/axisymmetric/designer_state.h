#pragma once

#include "designs/axisymmetric/endcap/vessel_endcap_data.h"
#include "designs/axisymmetric/framework/written_payout.h"
#include "designs/axisymmetric/reducer/reducer_data.h"

namespace wyndra {

struct Session;

// Values the axisymmetric designers keep from one command to the next (the
// last design's fields, which the next run of the sheet starts from). Each
// designer adds its own member.
struct AxisymmetricDesignerState {
  VesselEndcapKept vessel;
  ReducerKept reducer;
  WrittenPayout written_payout;
};

// The session's kept values, made on first use.
AxisymmetricDesignerState& designer_state(Session& session);

}  // namespace wyndra
