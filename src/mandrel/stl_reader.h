#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace wyndra {

// The facets of an STL file: per facet a normal (3 floats) and three
// vertices (9 floats), the vertices already scaled and shifted.
struct StlFacets {
  std::vector<float> normals;
  std::vector<float> vertices;
  int count() const { return static_cast<int>(normals.size() / 3); }
};

enum class StlForm { none, ascii, binary };

// Why the facets of a file were not taken.
enum class StlRefusal {
  none,
  too_many,         // more facets than the caller's limit
  count_too_large,  // a binary count the file does not hold
};

struct StlRead {
  StlForm form = StlForm::none;  // none: the first line could not be read
  StlRefusal refusal = StlRefusal::none;
  long long declared = 0;  // binary: the facet count of the header
  int growths = 0;         // ASCII: times the facet arrays doubled (from 6000)
  int dropped = 0;         // facets dropped for coordinates that are no numbers
  int incomplete = 0;      // ASCII: facets begun and dropped for a line they lack
  // ASCII: the line at which the first facet of each kind was dropped.
  long first_dropped_line = 0;
  long first_incomplete_line = 0;
};

// Reads an STL file held in memory, ASCII or binary: a file whose size is 84
// bytes and 50 for each facet of its count is binary; otherwise a first line
// beginning "solid binary" (letters in any case) is binary, "solid" ASCII,
// anything else binary. Every vertex becomes (s x - datum, s y, s z) in double
// precision, stored in single. More facets than limit are refused.
StlRead read_stl(std::string_view bytes, double scale, double datum, long long limit,
                 StlFacets& facets);

}  // namespace wyndra
