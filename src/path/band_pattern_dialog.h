#pragma once

#include <memory>

#include "platform/dialog_model.h"

namespace wyndra {

struct Session;

inline constexpr int kBandPatternDialog = 112;

// Dialog 112 "Band Pattern Selection" as a model over the session's band
// pattern state.
std::unique_ptr<platform::Dialog> make_band_pattern_dialog(Session& session);

// Runs it modally: 1 when a pattern was taken, 2 on Cancel.
int run_band_pattern_dialog(Session& session);

}  // namespace wyndra
