#pragma once

#include <string>

#include "mandrel/mandrel_state.h"
#include "platform/dialog_model.h"

namespace wyndra {

struct Session;

inline constexpr int kXrEntryDialog = 103;

// "Mandrel (X,R) Data Entry": the rows of the profile or the envelope in a
// list, with the commands that add, edit, delete, shift, mirror, scale and
// fillet them. Every change is made on the session's tables at once and the
// main window is redrawn.
platform::Dialog make_xr_entry_dialog(Session& session);
void xr_entry_dialog_init(Session& session, platform::Dialog& dialog);
void xr_entry_dialog_proc(Session& session, platform::Dialog& dialog, int id, int notification);

// Fills the list from the shown table, takes the check boxes and the
// symmetry from the dialog and redraws the main window.
void refresh_xr_entry(Session& session, platform::Dialog& dialog);

// Adds rows to the profile (which 1) or the envelope (0) through the record
// dialog; edits row k of one of them.
void add_xr_row(Session& session, int which);
void edit_xr_row(Session& session, int which, int k);

// Asks for a radius and a corner, puts a fillet into the table shown in the
// dialog and asks whether to keep it; any answer but Yes puts the table back.
void profile_fillet(Session& session, platform::Dialog& dialog, int& count, ProfileTable& table);

// A row of the list: I3, 2X, F10.3, 2X, F10.3, 2X, I3, 2X, F10.3.
std::string xr_list_line(int k, const ProfileRow& row);

}  // namespace wyndra
