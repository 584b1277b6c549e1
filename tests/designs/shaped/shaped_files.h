#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include <cmath>
#include "../../support/numbers.h"
#include "../../support/scratch_folder.h"
#include "../../support/text_lines.h"
#include "../../support/vector_distance.h"

namespace wyndra::testing {

using Triple = std::array<double, 3>;

// The whitespace-separated numbers of a line.
inline std::vector<double> numbers_of(const std::string& line) {
  std::vector<double> values;
  std::size_t at = 0;
  while (line.find_first_not_of(' ', at) != std::string::npos) {
    std::size_t used = 0;
    values.push_back(read_double(std::string_view(line).substr(at), &used));
    at += used;
  }
  return values;
}

// A payout file's point records with every value: the fibre point, its
// direction and third vector, the eye, the free length and the last value.
struct PayoutRecord {
  Triple p, d, v, eye;
  double free_length = 0;
  double last = 0;
};

struct PayoutRecords {
  std::vector<std::string> header;  // the lines up to the point count
  long long count = -1;
  std::vector<PayoutRecord> records;

  static PayoutRecords read(const std::filesystem::path& path) {
    PayoutRecords pay;
    const std::vector<std::string> lines = text_lines(ScratchFolder::read(path));
    std::size_t i = 0;
    for (; i < lines.size(); ++i) {
      pay.header.push_back(lines[i]);
      if (i >= 3 && !lines[i].starts_with("$")) break;
    }
    pay.count = static_cast<long long>(read_double(lines.at(i)));
    for (++i; i + 1 < lines.size(); i += 2) {
      // Line 1 in fixed columns: three E13.5, six F11.7.
      const std::string& a = lines[i];
      const auto field = [&](std::size_t at, std::size_t width) {
        return read_double(a.substr(at, width));
      };
      PayoutRecord r;
      for (std::size_t k = 0; k < 3; ++k) {
        r.p[k] = field(13 * k, 13);
        r.d[k] = field(39 + 11 * k, 11);
        r.v[k] = field(72 + 11 * k, 11);
      }
      const std::vector<double> b = numbers_of(lines[i + 1]);
      r.eye = {b.at(0), b.at(1), b.at(2)};
      r.free_length = b.at(3);
      r.last = b.at(4);
      pay.records.push_back(r);
    }
    return pay;
  }
};

}  // namespace wyndra::testing
