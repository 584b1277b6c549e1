#pragma once

#include <cstdio>

namespace wyndra {

struct Session;

// Reads a machine configuration file from the start of an open stream into
// the registry and its variables, starting from the defaults, and closes the
// stream. Every problem is logged as a numbered diagnostic between a banner
// and a closing "Error log end" entry. Returns the number of errors (the
// closing entry not counted); with any error no axis is left present, so no
// machine type can run until a sound file is read.
int read_sm_file(Session& session, std::FILE* file);

}  // namespace wyndra
