#pragma once

#include <string>

namespace wyndra {

struct Session;

// Modes of the pipe designs.
inline constexpr int kPipeMode = 0;          // helical pipe, "PIPE1  "
inline constexpr int kJoiningPathMode = 1;   // joining path on a pipe, "JPIPE  "
inline constexpr int kTaperedShaftMode = 2;  // tapered shaft, "TPIPE1 "

// The pipe, joining-path and tapered-shaft designs: the sheet of the mode
// (batch 1: the named parameter file instead), then the pipe winding
// generator. name (bare) is the design name in and out: a parameter file
// chosen on the sheet replaces it. status 0 when the generator ran or there
// was nothing to generate, -1 when cancelled or failed.
void PIPWININI(Session& session, std::string& name, int& name_length, int batch, int& status,
               int mode, int name_capacity);

}  // namespace wyndra
