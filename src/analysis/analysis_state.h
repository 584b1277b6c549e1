#pragma once

namespace wyndra {

// The shared tables of this subsystem, owned by the session.
struct AnalysisState {};

}  // namespace wyndra
