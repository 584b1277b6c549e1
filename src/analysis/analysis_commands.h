#pragma once

namespace wyndra {

struct Session;

// The material database and the current material. Mode 1 loads the database
// when it is not loaded (the workbook "wyndra_material_data.xls", else the
// file "wyndra_material_data.csv", each looked for in the working folder and
// then in the program folder), runs the material selection dialog, takes the
// choice into the current material and ends with the winding material
// dialog. Mode 2 only makes sure the database is loaded. status 0 on
// success; -1 when no database file can be opened; -2 when its table cannot
// be allocated (nothing is loaded and no dialog shown); otherwise the status
// of a database number that did not convert (-1 blank, 1 not a number).
void select_materials(Session& session, int mode, int& status);

// The calculator of analysis_mode: 1 tube stress, 2 tapered pole.
void stress_analysis_main(Session& session);

// Runs the modal dialog 159 "Useful Calculations..."; returns the value the
// dialog ended with.
int run_useful_calculations(Session& session);

}  // namespace wyndra
