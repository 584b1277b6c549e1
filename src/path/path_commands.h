#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "platform/dialog_model.h"

namespace wyndra {

struct Session;

// The patch winding command: mode 0 new interactive path, 1 continue a fibre
// path file, 2 restart, 3 automatic start, 5 Nastran export of a mandrel,
// 6 show a fibre path file, 8 the joining path prepared by the wizard.
// winding_type 0 keeps the current code; graphics_3d, when given, switches
// the 3D window on (non-zero) or off. mandrel_text, when given to an
// automatic start, is the mandrel's file text read in place of the file:
// a design winds before it saves the mandrel.
void patch_winding_command(Session& session, int mode, int winding_type,
                           std::optional<int> graphics_3d = std::nullopt,
                           std::string_view mandrel_text = {});

// Runs the modal dialog 124 "Joining Path Wizard " with its procedure; 99
// skips asking for the two payout files. Returns 0 after OK (the automatic
// start record is then set), -1 after Cancel, or the failed status of reading
// a payout file.
int join_path_wizard_dialog_proc(Session& session, int creation_value);

// The start X position dialog's handling of a pick delivered by the main
// window (command 4).
void start_x_pick_command(Session& session, int command, int x, int y);

// The Set Friction dialog 137 with its procedure, to be opened modeless;
// nullptr when the tool is not available.
std::shared_ptr<platform::Dialog> make_friction_dialog(Session& session);

// The start position and direction dialog 122 with its procedure, to be
// opened modeless; nullptr when it is not available.
std::shared_ptr<platform::Dialog> make_start_position_dialog(Session& session);

}  // namespace wyndra
