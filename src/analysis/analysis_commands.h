#pragma once

namespace wyndra {

struct Session;

// Mode 1 loads the material database, then runs the material selection and
// winding material dialogs. status 0 when a material was set.
void select_materials(Session& session, int mode, int& status);

// The calculator of analysis_mode: 1 tube stress, 2 tapered pole.
void stress_analysis_main(Session& session);

// Runs the modal dialog 159 "Useful Calculations..." with its procedure;
// returns the value the dialog ended with.
int useful_calculations_dialog_proc(Session& session, int creation_value);

}  // namespace wyndra
