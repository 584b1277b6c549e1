#pragma once

namespace wyndra {

struct Session;

// File kind of fibre path files in the file chooser.
inline constexpr int kFibreFileKind = 3;

// Reads a fibre path file into the fibre path store and loads the mandrel it
// names. ask 1 lets the user choose the file first; any other value reads
// fibre_file_name. status 0 when read; -1 after a message (file missing, a
// file of the old format, too many paths or points, a line that does not
// read, an element the mandrel does not have, a mandrel name that is not a
// bare name); the chooser's or the mandrel reader's status when those fail.
// The paths read before a failure stay in the store.
void read_fib_file(Session& session, int ask, int& status);

// Writes the fibre path store to a fibre path file: fibre_file_name, or a
// name the user chooses when ask is 1. A joining path may also be saved
// reversed, as the name up to its first "." followed by "RV.fib". status 0
// when written; -1 after message 24 (no name chosen) or 25 (not written).
void write_fib_file(Session& session, int ask, int& status);

}  // namespace wyndra
