#pragma once

#include <cstdio>

namespace wyndra {

struct Session;

// Writes the active configuration as a machine configuration file: two stamp
// lines and ";", the head comments, every scalar key, each per-axis family
// after a ";" line and each template block after a ";" line, one "key=value"
// line each from the value texts. A block without lines is its ";" alone, so
// it reads back empty. False when the stream could not be written.
bool write_sm_file(Session& session, std::FILE* file);

}  // namespace wyndra
