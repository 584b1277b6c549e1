#pragma once

namespace wyndra {

struct Session;
class FileSave;

// Writes the active configuration as a machine configuration file: two stamp
// lines and ";", the head comments, every scalar key, each per-axis family
// after a ";" line and each template block after a ";" line, one "key=value"
// line each from the value texts. A block without lines is its ";" alone, so
// it reads back empty. The caller commits the save.
void write_sm_file(Session& session, FileSave& file);

}  // namespace wyndra
