#pragma once

namespace wyndra {

struct Session;

// Non-zero: the combined winding (control file) editor; 0: the payout
// increments editor. Both are the modal dialog 123.
void open_combined_winding_editor(Session& session, int combined);

// Excludes the points of the current fibre path where the fibre would lift
// off the mandrel, circuit by circuit, by making their elements negative.
void liftoff_point_removal(Session& session);

}  // namespace wyndra
