#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/vectors.h"
#include "numbers.h"

namespace wyndra::testing {

// The points of a fibre path file as written: its records of an element
// number and six reals, the first three of which are the point.
inline std::vector<Vec3> fibre_file_points(const std::filesystem::path& file) {
  std::vector<Vec3> points;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::vector<std::string> words;
    for (std::string w; fields >> w;) words.push_back(w);
    if (words.size() != 7) continue;
    points.push_back({read_double(words[1]), read_double(words[2]), read_double(words[3])});
  }
  return points;
}

}  // namespace wyndra::testing
