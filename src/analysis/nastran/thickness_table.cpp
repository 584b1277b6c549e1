/*
 * Turns the text of a thickness table into rows and trailer values, and interpolates a ply from
 * them. Parsing makes two independent passes over the same text, one for the keyed values and one
 * for the numeric rows, so neither depends on where the other stops.
 */
#include "analysis/nastran/thickness_table.h"

#include <cmath>

#include "base/free_form.h"

namespace wyndra {
namespace {

constexpr std::string_view kPlyKey = "T0 (Ply Thickness)=";
constexpr std::string_view kMinimumKey = "Minium Thickness=";
constexpr std::string_view kMaterialKey = "MATL_NO=";
constexpr std::size_t kScannedLine = 132;  // characters of a line looked at for keys

template <class T>
bool value_after_equals(std::string_view line, T& value) {
  // Callers have already matched a key that contains "=", so the search finds one.
  const std::size_t equals = line.find('=');
  T read{};
  if (parse_free_form(line.substr(equals + 1), read) != ReadStatus::ok) return false;
  value = read;
  return true;
}

void scan_trailer(std::string_view text, ThicknessTable& table) {
  TextLines lines(text);
  while (const auto full = lines.next_line()) {
    const std::string_view line = full->substr(0, kScannedLine);
    const bool ply = line.find(kPlyKey) != std::string_view::npos;
    // Both keys write t0, so whichever readable one comes later in the text wins.
    if (ply || line.find(kMinimumKey) != std::string_view::npos) {
      if (!value_after_equals(line, table.t0))
        table.unread_keys.emplace_back(ply ? kPlyKey : kMinimumKey);
    }
    if (line.find(kMaterialKey) != std::string_view::npos &&
        !value_after_equals(line, table.matl_no))
      table.unread_keys.emplace_back(kMaterialKey);
  }
}

// The rows from line 2 on, five free-form numbers each, up to the first
// read that fails. A read ended early by a slash keeps the values of the
// row before, as the reader always has.
void read_rows(std::string_view text, ThicknessTable& table) {
  TextLines lines(text);
  FreeFormReader reader(lines);
  if (!lines.next_line()) return;
  // Declared outside the loop so that values skipped by a slash carry over from the previous row;
  // in the first row they are zero.
  ThicknessRow row;
  while (reader.read(row.x, row.r, row.angle, row.layers, row.slope) == ReadStatus::ok) {
    for (float v : {row.x, row.r, row.angle, row.layers, row.slope})
      table.non_finite = table.non_finite || !std::isfinite(v);
    table.rows.push_back(row);
  }
}

}  // namespace

ThicknessTable parse_thickness_table(std::string_view text) {
  ThicknessTable table;
  scan_trailer(text, table);
  read_rows(text, table);
  table.non_finite = table.non_finite || !std::isfinite(table.t0);
  return table;
}

std::optional<TablePly> ply_at(const ThicknessTable& table, float xm) {
  for (std::size_t i = 1; i < table.rows.size(); ++i) {
    const ThicknessRow& previous = table.rows[i - 1];
    const ThicknessRow& next = table.rows[i];
    // Pairs whose X decreases can never match, and a table with fewer than two rows has no pair to
    // test.
    if (!(previous.x <= xm && xm <= next.x)) continue;
    const float span = next.x - previous.x;
    // Two rows at the same X would divide by zero; a fraction of 0 takes the earlier row instead.
    const float f = span != 0.0f ? (xm - previous.x) / span : 0.0f;
    TablePly ply;
    ply.angle = previous.angle + f * (next.angle - previous.angle);
    // With t0 0.2 and layers going from 2 to 4, the midpoint has 3 layers, so each of the two
    // plies gets 0.2 * 0.5 * 3 = 0.3.
    ply.thickness = table.t0 * 0.5f * (previous.layers + f * (next.layers - previous.layers));
    return ply;
  }
  return std::nullopt;
}

}  // namespace wyndra
