#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/gl/gl_state.h"

namespace wyndra {

struct Session;

// The values of a STANDARD head: eye roller width W and radius R1, fork arm
// length L and radius R2, head plate thickness T and radius R3, and scale.
struct StandardHead {
  double w = 100;
  double r1 = 24;
  double l = 350;
  double r2 = 8;
  double t = 36;
  double r3 = 100;
  double scale = 1.0;
};

// The five cylinders of a STANDARD head, all in turn group 0.
std::vector<HeadCylinder> standard_head_cylinders(const StandardHead& head);

// The lines of a head definition file as it is read: 40 characters each.
std::vector<std::string> head_file_lines(std::string_view text);

// Whether the lines hold the CUSTOM type line.
bool is_custom_head(const std::vector<std::string>& lines);

// The cylinders of a CUSTOM file into head (scale too); "Head read error"
// for a number that cannot be read. False when no cylinder is complete.
bool read_custom_head(Session& session, const std::vector<std::string>& lines,
                      PayoutHeadState& head);

// The STANDARD head from the lines of a file, or (no lines) from the built-in
// values with "Using internal default payout head definition"; status 0 for
// a valid file, -1 otherwise. Replaces the table and sets the scale.
void default_payout_head(Session& session, const std::vector<std::string>* lines, int& status);

// Reads the head table from the named file of the program folder: a CUSTOM
// file's cylinders, else the STANDARD head of its values or of the built-in
// ones. A missing file says "failed to open" and gives the built-in head.
void read_payout_head_file(Session& session, const std::string& name);

// The lists "Payout Head0" and "Payout Head1" from the head table, loading
// the head first when the table is empty (from the file after "/head", else
// the built-in head). reload 0 drops the table and lets the user choose the
// file (a cancel gives the built-in head).
void payout_head_lists(Session& session, std::optional<int> reload = std::nullopt);

}  // namespace wyndra
