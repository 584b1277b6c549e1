#pragma once

#include "platform/dialog_model.h"

namespace wyndra {

struct Session;

inline constexpr int kFeedRateDialog = 135;

// Dialog 135 "NC Feed-rate": the feed type, start and winding speeds, the
// mandrel surface speed limit, the acceleration switch and each axis's
// maximum speed and acceleration, changed in the session's configuration
// for the rest of the program run. OK stores the fields (a new axis maximum
// held within 1% and 200% of the old one) and closes only when the speeds
// are valid; Cancel closes without reading anything.
platform::Dialog make_nc_feedrate_dialog(Session& session);
void nc_feedrate_dialog_init(Session& session, platform::Dialog& dialog);
void nc_feedrate_dialog_proc(Session& session, platform::Dialog& dialog, int id, int notification);

// Runs dialog 135 modally: 1 after OK, 2 after Cancel.
int run_nc_feedrate_dialog(Session& session);

}  // namespace wyndra
