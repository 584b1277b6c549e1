#pragma once

#include <string>

namespace wyndra {

// The thickness build-up's material options that other commands hand it
// before it runs (its own defaults set them again when it starts).
struct BuildUpState {
  float build_up_tex = 2400.0f;  // g/km of one roving
  float tex_divisor = 1000.0f;   // tex / tex_divisor is the mass of a roving per unit length
  // The last thickness file named: the .THK chosen, or the .TH2 written.
  std::string thickness_file_name;
};

}  // namespace wyndra
