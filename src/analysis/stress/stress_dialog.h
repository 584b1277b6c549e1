#pragma once

#include "platform/dialog_model.h"

namespace wyndra {

struct Session;

inline constexpr int kStressDialog = 202;

// Buttons that end dialog 202, with what the calculator does for each.
inline constexpr int kStressOpen = 1125;
inline constexpr int kStressSave = 1329;
inline constexpr int kModulusTable = 1159;
inline constexpr int kPipeStresses = 1160;  // "Pole Calculations" in the pole layout
inline constexpr int kStressSummary = 1161;

// Controls of dialog 202 that the calculators' tests drive.
inline constexpr int kCompositeList = 1346;
inline constexpr int kOpenEndedBox = 1004;

// Dialog 202: the unidirectional composite, the loads and the geometry of
// the tube (analysis mode 1) or the tapered pole (mode 2). Every button
// stores the fields in the stress form and ends the dialog with its id.
platform::Dialog make_stress_dialog(Session& session);
void setup_stress_dialog(Session& session, platform::Dialog& dialog);
void tube_stress_dialog_proc(Session& session, platform::Dialog& dialog, int id, int notification);

// Direction 1 shows record index of the material table in the material
// edits; any other direction stores the edits into that record. Either way
// the record becomes the current composite.
void ud_composite_text(Session& session, platform::Dialog& dialog, int index, int direction);

// The record after the loaded database that holds the composite the dialog
// shows and edits.
int user_composite_index(const Session& session);

}  // namespace wyndra
