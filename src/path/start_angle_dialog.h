#pragma once

#include <memory>

#include "platform/dialog_model.h"

namespace wyndra {

struct Session;

inline constexpr int kStartAngleDialog = 170;
// The long parameter of an automatic start that steps the path itself.
inline constexpr long kStartAngleAutomatic = -99;

// Dialog 170 "Start Angle", modeless, with its procedure.
std::shared_ptr<platform::Dialog> make_start_angle_dialog(Session& session);

// The dialog's commands, also run directly by the automatic starts: 3 Hoop
// Up (or the preset angle), 4 Hoop Down, 5 Type Angle, 2 Cancel, 1134 Help.
// A start command sets the start direction and the start patch of the
// circuit's first point; then, unless long_parameter is kStartAngleAutomatic,
// it closes the dialog and opens the Set Friction tool. Returns 0 when a
// start direction was set, -1 when not (Cancel, Help, or a start patch with
// no node off the start edge, which keeps the dialog open).
int start_angle_command(Session& session, int command, long long_parameter);

}  // namespace wyndra
