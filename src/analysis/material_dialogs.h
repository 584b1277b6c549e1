#pragma once

#include "platform/dialog_model.h"

namespace wyndra {

struct Session;

inline constexpr int kMaterialSelectionDialog = 195;
inline constexpr int kWindingMaterialDialog = 176;

// Dialog 195 "Material Selection": one fibre and one resin of the loaded
// database, listed by type, with the stored properties of the records shown
// and the roving width open to change. OK sets selected_resin and
// selected_fibre (0 for an empty list) and puts the typed roving width into
// column K of the chosen fibre; Cancel changes nothing.
platform::Dialog make_material_selection_dialog(Session& session);
void material_selection_dialog_init(Session& session, platform::Dialog& dialog);
void material_selection_dialog_proc(Session& session, platform::Dialog& dialog, int id,
                                    int notification);
// Refills or shows what a change of the combo id selects.
void material_combo_changed(Session& session, platform::Dialog& dialog, int id);
void show_fibre_record(const Session& session, platform::Dialog& dialog, int index);
void show_resin_record(const Session& session, platform::Dialog& dialog, int index);
int run_material_selection_dialog(Session& session);

// Dialog 176 "Winding Material": the current material with its fractions,
// band width and band thickness. Calculate and OK check every field
// (replacing a bad one by its default and reporting message 460, the dialog
// then staying open) and compute the other fraction, the band width and the
// band thickness into the current material.
platform::Dialog make_winding_material_dialog(Session& session);
void winding_material_dialog_init(Session& session, platform::Dialog& dialog);
void winding_material_dialog_proc(Session& session, platform::Dialog& dialog, int id,
                                  int notification);
// Mode 1 fills the edits from the current material; mode 2 reads and checks
// them into it and gives the number of fields replaced by their defaults.
void winding_material_fields(Session& session, int mode, platform::Dialog& dialog, int& errors);
int run_winding_material_dialog(Session& session);

}  // namespace wyndra
