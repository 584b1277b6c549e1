#pragma once

namespace wyndra {

struct Session;
class RecordReader;

// Reads a SPINE_MND or SPINE_PTS mandrel from the open file, positioned at
// its first line, and builds the tube mesh along the spine with its stations
// and frames. status 0, or non-zero after warning 55.
void read_spine_mandrel(Session& session, RecordReader& channel, int& status);

}  // namespace wyndra
