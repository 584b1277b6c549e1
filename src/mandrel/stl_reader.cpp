/*
 * Turns STL bytes held in memory into flat arrays of normals and transformed vertices, with a
 * report of what was left out. read_stl empties the output, picks the form from the size and the
 * first line, and hands over to one reader. Both readers gather a whole facet in local arrays,
 * pass its vertices through Transform and call store only when nothing failed, so no partial facet
 * reaches the output. The ASCII reader goes on with the TextLines from which read_stl has already
 * taken the first line; the binary reader works by byte offset.
 */
#include "mandrel/stl_reader.h"

#include <array>
#include <bit>
#include <cmath>
#include <string>

#include "base/free_form.h"

namespace wyndra {
namespace {

constexpr std::size_t kHeaderBytes = 80;
// The four bytes between the header and the first facet hold the count, so two facets make 84 + 2
// x 50 = 184 bytes.
constexpr std::size_t kFirstFacet = 84;
constexpr std::size_t kFacetBytes = 50;
constexpr std::size_t kLineLength = 128;
constexpr int kStartCapacity = 6000;

std::string folded_line(std::string_view line) {
  std::string folded(line.substr(0, kLineLength));
  for (char& c : folded)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return folded;
}

// Lowest byte first, whatever the machine's order: bytes 02 01 00 00 give 258. The step through
// unsigned char stops a byte of 80 hex or more from spreading its sign into the upper bits. Four
// bytes must exist at the offset.
std::uint32_t word_at(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24;
}

float float_at(std::string_view bytes, std::size_t at) {
  return std::bit_cast<float>(word_at(bytes, at));
}

// Whether the file is exactly a binary STL of the count in its header.
bool binary_layout(std::string_view bytes) {
  if (bytes.size() < kFirstFacet) return false;
  const auto count = static_cast<std::int32_t>(word_at(bytes, kHeaderBytes));
  return count >= 0 &&
         kFirstFacet + kFacetBytes * static_cast<std::uint64_t>(count) == bytes.size();
}

class Transform {
 public:
  Transform(double scale, double datum) : scale_(scale), datum_(datum) {}
  // The vertex as stored; false when it is no number a float holds.
  bool apply(std::array<float, 3>& v) const {
    // The datum comes off after scaling and from x alone: x 2 with scale 10 and datum 5 becomes
    // 15.
    v[0] = static_cast<float>(scale_ * v[0] - datum_);
    v[1] = static_cast<float>(scale_ * v[1]);
    v[2] = static_cast<float>(scale_ * v[2]);
    // Tested after the narrowing, since a product finite in double can be too large for a float.
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
  }

 private:
  double scale_;
  double datum_;
};

// Three numbers after the keyword of a line.
bool three_after(const std::string& line, std::string_view keyword, std::array<float, 3>& out) {
  // The keyword must be in the line; read_ascii tests for it before calling.
  const std::size_t at = line.find(keyword);
  const std::string_view rest = std::string_view(line).substr(at + keyword.size());
  return parse_free_form(rest, out[0], out[1], out[2]) == ReadStatus::ok && std::isfinite(out[0]) &&
         std::isfinite(out[1]) && std::isfinite(out[2]);
}

// Both arrays must grow together, since count() goes by the normals alone.
void store(StlFacets& facets, const std::array<float, 3>& normal,
           const std::array<std::array<float, 3>, 3>& vertices) {
  facets.normals.insert(facets.normals.end(), normal.begin(), normal.end());
  for (const auto& v : vertices) facets.vertices.insert(facets.vertices.end(), v.begin(), v.end());
}

void read_ascii(TextLines& lines, const Transform& transform, long long limit, StlRead& read,
                StlFacets& facets) {
  long long capacity = kStartCapacity;
  std::string line;
  long number = 1;  // the first line has been read
  const auto next = [&]() {
    const auto raw = lines.next_line();
    if (!raw) return false;
    line = folded_line(*raw);
    ++number;
    return true;
  };
  const auto holds = [&](std::string_view text) { return line.find(text) != std::string::npos; };
  // A facet begun and not taken is told: the part would have a hole.
  const auto drop = [&](int& count) {
    long& first = &count == &read.dropped ? read.first_dropped_line : read.first_incomplete_line;
    if (count++ == 0) first = number;
  };
  while (next()) {
    if (!holds("facet normal")) continue;
    std::array<float, 3> normal{};
    if (!three_after(line, "facet normal", normal)) {
      drop(read.dropped);
      continue;
    }
    if (!next()) return drop(read.incomplete);
    if (!holds("outer loop")) {
      drop(read.incomplete);
      continue;
    }
    std::array<std::array<float, 3>, 3> vertices{};
    int* dropped = nullptr;
    for (auto& v : vertices) {
      if (!next()) return drop(read.incomplete);
      if (!holds("vertex")) {
        dropped = &read.incomplete;
        break;
      }
      if (!three_after(line, "vertex", v) || !transform.apply(v)) {
        dropped = &read.dropped;
        break;
      }
    }
    if (dropped) {
      drop(*dropped);
      continue;
    }
    if (!next()) return drop(read.incomplete);
    if (!holds("endloop")) {
      drop(read.incomplete);
      continue;
    }
    if (!next()) return drop(read.incomplete);
    if (!holds("endfacet")) {
      drop(read.incomplete);
      continue;
    }
    // Tested only when another whole facet is ready, so exactly limit facets pass; on refusal
    // those already stored stay in facets.
    if (facets.count() >= limit) {
      read.refusal = StlRefusal::too_many;
      return;
    }
    // A tally only, as the vectors grow by themselves: the 6001st facet makes growths 1, the
    // 12001st makes it 2.
    if (facets.count() >= capacity) {
      ++read.growths;
      capacity *= 2;
    }
    store(facets, normal, vertices);
  }
}

void read_binary(std::string_view bytes, const Transform& transform, long long limit, StlRead& read,
                 StlFacets& facets) {
  // Needed although binary_layout tests the same, because a short file not beginning with "solid"
  // also comes here.
  if (bytes.size() < kFirstFacet) {
    read.refusal = StlRefusal::count_too_large;
    return;
  }
  read.declared = static_cast<std::int32_t>(word_at(bytes, kHeaderBytes));
  if (read.declared > limit) {
    read.refusal = StlRefusal::too_many;
    return;
  }
  // Whole facets the bytes can hold; a remainder is ignored, so 149 bytes after the count give 2.
  const std::uint64_t available = (bytes.size() - kFirstFacet) / kFacetBytes;
  if (read.declared < 0 || static_cast<std::uint64_t>(read.declared) > available) {
    read.refusal = StlRefusal::count_too_large;
    return;
  }
  // Reserved after the checks, so the memory asked for is bounded by the size of the file.
  facets.normals.reserve(static_cast<std::size_t>(3 * read.declared));
  facets.vertices.reserve(static_cast<std::size_t>(9 * read.declared));
  for (long long k = 0; k < read.declared; ++k) {
    const std::size_t at = kFirstFacet + kFacetBytes * static_cast<std::size_t>(k);
    const std::array<float, 3> normal{float_at(bytes, at), float_at(bytes, at + 4),
                                      float_at(bytes, at + 8)};
    std::array<std::array<float, 3>, 3> vertices{};
    bool finite = true;
    for (std::size_t v = 0; v < 3; ++v) {
      for (std::size_t c = 0; c < 3; ++c)
        vertices[v][c] = float_at(bytes, at + 12 + 12 * v + 4 * c);
      finite = transform.apply(vertices[v]) && finite;
    }
    if (!finite) {
      ++read.dropped;
      continue;
    }
    store(facets, normal, vertices);
  }
}

}  // namespace

StlRead read_stl(std::string_view bytes, double scale, double datum, long long limit,
                 StlFacets& facets) {
  StlRead read;
  facets = {};
  TextLines lines(bytes);
  const auto first = lines.next_line();
  if (!first) return read;
  const std::string folded = folded_line(*first);
  const Transform transform(scale, datum);
  // The size is tested first because a binary header may itself begin with "solid".
  const bool binary =
      binary_layout(bytes) || folded.starts_with("solid binary") || !folded.starts_with("solid");
  read.form = binary ? StlForm::binary : StlForm::ascii;
  if (binary)
    read_binary(bytes, transform, limit, read, facets);
  else
    read_ascii(lines, transform, limit, read, facets);
  return read;
}

}  // namespace wyndra
