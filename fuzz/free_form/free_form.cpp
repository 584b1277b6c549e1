// The free-form reader: list-directed reads of mixed variables over the
// lines of a text, and whole-line reads. The first line chooses the kinds
// of the variables of each read: i int, l long long, f float, d double,
// s text (six doubles when it names none); the rest is read again and
// again with them until it ends or a read fails. Each line is then read
// alone twice, by the one-line read and by the list read over that line:
// the one-line read takes short ways the list read does not, and must end
// with the same status and the very same values. A mesh node line's typed
// read (an int, four doubles) and a payout record line's (six doubles, read in one call) are
// checked against the list read the same way.
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/free_form.h"
#include "fuzz_target.h"

namespace {

using wyndra::ReadStatus;
using wyndra::ValueRef;

struct Variables {
  int i[8]{};
  long long l[8]{};
  float f[8]{};
  double d[8]{};
  std::string s[8];
  std::vector<ValueRef> refs;

  explicit Variables(std::string_view kinds) {
    for (char c : kinds) {
      const std::size_t k = refs.size();
      if (k == 8) break;
      switch (c) {
        case 'i':
          refs.emplace_back(i[k]);
          break;
        case 'l':
          refs.emplace_back(l[k]);
          break;
        case 'f':
          refs.emplace_back(f[k]);
          break;
        case 'd':
          refs.emplace_back(d[k]);
          break;
        case 's':
          refs.emplace_back(s[k]);
          break;
        default:
          break;
      }
    }
    if (refs.empty())
      for (std::size_t k = 0; k < 6; ++k) refs.emplace_back(d[k]);
  }
  Variables(const Variables&) = delete;
  Variables& operator=(const Variables&) = delete;

  // The same values, bit for bit (a NaN too).
  bool same_values(const Variables& o) const {
    for (std::size_t k = 0; k < 8; ++k)
      if (i[k] != o.i[k] || l[k] != o.l[k] ||
          std::bit_cast<std::uint32_t>(f[k]) != std::bit_cast<std::uint32_t>(o.f[k]) ||
          std::bit_cast<std::uint64_t>(d[k]) != std::bit_cast<std::uint64_t>(o.d[k]) ||
          s[k] != o.s[k])
        return false;
    return true;
  }
};

}  // namespace

WYNDRA_FUZZ_TARGET(free_form) {
  const auto line_end = input.find('\n');
  const std::string_view kinds = input.substr(0, line_end);
  Variables variables(kinds);

  wyndra::TextLines lines(input);
  wyndra::FreeFormReader reader(lines);
  for (int reads = 0; reads < 100000; ++reads)
    if (reader.read_list(variables.refs) != ReadStatus::ok) break;

  wyndra::TextLines each(input);
  while (const auto line = each.next_line()) {
    Variables one_line(kinds);
    Variables listed(kinds);
    const ReadStatus fast = wyndra::parse_free_form_list(*line, one_line.refs);
    wyndra::TextLines alone(*line);
    const ReadStatus general = wyndra::FreeFormReader(alone).read_list(listed.refs);
    if (fast != general || !one_line.same_values(listed)) std::abort();

    // The typed one-line read of a mesh node line (a number, four reals) takes its own short way.
    int n = -1;
    double node[4] = {-1, -1, -1, -1};
    int listed_n = -1;
    double listed_node[4] = {-1, -1, -1, -1};
    const ReadStatus typed = wyndra::parse_free_form(*line, n, node[0], node[1], node[2], node[3]);
    wyndra::TextLines node_alone(*line);
    const ReadStatus node_general =
        wyndra::FreeFormReader(node_alone)
            .read(listed_n, listed_node[0], listed_node[1], listed_node[2], listed_node[3]);
    if (typed != node_general || n != listed_n) std::abort();
    for (int k = 0; k < 4; ++k)
      if (std::bit_cast<std::uint64_t>(node[k]) != std::bit_cast<std::uint64_t>(listed_node[k]))
        std::abort();

    // A payout record line (six reals, read in one call when they are plain) the same way.
    double record[6] = {-1, -1, -1, -1, -1, -1};
    double listed_record[6] = {-1, -1, -1, -1, -1, -1};
    const ReadStatus typed_record = wyndra::parse_free_form(*line, record[0], record[1], record[2],
                                                            record[3], record[4], record[5]);
    wyndra::TextLines record_alone(*line);
    const ReadStatus record_general =
        wyndra::FreeFormReader(record_alone)
            .read(listed_record[0], listed_record[1], listed_record[2], listed_record[3],
                  listed_record[4], listed_record[5]);
    if (typed_record != record_general) std::abort();
    for (int k = 0; k < 6; ++k)
      if (std::bit_cast<std::uint64_t>(record[k]) != std::bit_cast<std::uint64_t>(listed_record[k]))
        std::abort();

    // The line read itself: where it takes every number, each is the list read's value.
    double plain[6] = {-1, -1, -1, -1, -1, -1};
    if (wyndra::free_form_detail::plain_numbers(line->data(), line->data() + line->size(), plain,
                                                6) != nullptr) {
      if (record_general != ReadStatus::ok) std::abort();
      for (int k = 0; k < 6; ++k)
        if (std::bit_cast<std::uint64_t>(plain[k]) !=
            std::bit_cast<std::uint64_t>(listed_record[k]))
          std::abort();
    }
  }
}
