#pragma once

#include <string_view>

#include "fuzz_session.h"

namespace wyndra::fuzz {

// Runs a Formwiz parameter file, written as FUZZ.PAR, through the design its
// tag names (pipe, joining path, tapered shaft, hoop, multi-hoop, multi-layer
// pipe) as the user would: the sheet reads the file, calculates and saves
// its results as OUT.PAR, the first band pattern is taken and every other
// dialog is gone along with. Returns the number of files the script gave the
// file chooser, each of which the design asked for when it ran to its end.
int run_formwiz_design(FuzzSession& fuzz, std::string_view input);

}  // namespace wyndra::fuzz
