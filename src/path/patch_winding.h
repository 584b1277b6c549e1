#pragma once

#include <optional>

namespace wyndra {

struct Session;

// The start of circuit 1 of a new path (the path store's first circuit from
// point 1). Modes 3 and 8 place it at once: the automatic start record's X
// and band width, then Hoop Up or Hoop Down (or the preset angle) without a
// dialog. Other modes open the Start X Position dialog on an X,R mandrel, or
// the Start Position and Direction dialog on a mesh mandrel when the 3D window
// is open. status 0, or the status of placing an automatic start point.
void LAMSTT(Session& session, int mode, int& status);

// Runs the Joining Path Wizard (initialisation 124, or 99 to skip asking for
// the two payout files) and, after OK, starts the joining path it prepared.
// result is the wizard's end value: 0 OK, -1 Cancel, or the status of a
// payout file it could not read.
void joining_path_wizard(Session& session, int& result, std::optional<int> initialisation = {});

}  // namespace wyndra
