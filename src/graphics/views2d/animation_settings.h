#pragma once

#include "platform/dialog_model.h"

namespace wyndra {

struct Session;

inline constexpr int kAnimationSettingsDialog = 211;

// Dialog 211 "Animation Settings": the seconds between two offers of the
// dialog (5 to 30) and the pause after each frame (0 to 500 ms) of the
// turning view on mesh mandrels.
platform::Dialog make_animation_settings_dialog(Session& session);
void animation_settings_dialog_proc(Session& session, platform::Dialog& dialog, int id,
                                    int notification);

// Runs the dialog modal; the result is 0 or more to go on, -1 to stop.
int run_animation_settings_dialog(Session& session);

}  // namespace wyndra
