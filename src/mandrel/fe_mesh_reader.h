#pragma once

#include <array>
#include <string_view>

namespace wyndra {

struct Session;
class RecordReader;

// Reads a FETXT or MORVA node/element mesh from the open mandrel file,
// positioned at its first line, into the mandrel tables. status 0, or -1
// after a warning box.
void read_fe_mesh(Session& session, RecordReader& channel, int& status);

// One element line: up to five whole numbers (property, then node numbers),
// separated by blanks or commas, missing numbers 0. False when the line is
// empty or holds anything else than digits, separators and leading signs.
bool parse_element_line(std::string_view line, std::array<int, 5>& numbers);

}  // namespace wyndra
