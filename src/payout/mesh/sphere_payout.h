#pragma once

namespace wyndra {

struct Session;

// Makes the payout of the current fibre path on a patch mesh and writes it
// under a name the user chooses: tee paths against the standard tee
// envelope or a clearance sphere (sized for a yaw-head winder when asked),
// other paths at a fixed free fibre length. The path is thinned by the
// SKIPDIST filter and, on a tee, by the lift-off test first. Returns 0 when
// the payout file is written; negative, with a message, when it is not (a
// tee key missing, the scratch payout or the payout file failing, or the
// file dialog cancelled).
int sphere_payout_generate(Session& session);

}  // namespace wyndra
