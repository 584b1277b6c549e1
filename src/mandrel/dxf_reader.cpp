#include "mandrel/dxf_reader.h"

#include <cmath>

namespace wyndra {
namespace {

constexpr std::size_t kLineLength = 80;

bool starts_with(std::string_view line, std::string_view prefix) {
  return line.substr(0, prefix.size()) == prefix;
}

// The next line of the file, cut to its 80 characters. False at the end.
bool next_line(LineSource& lines, std::string& line) {
  const auto read = lines.next_line();
  if (!read) return false;
  line.assign(read->substr(0, kLineLength));
  return true;
}

// The group codes the reader knows, in their right-aligned three-column
// form; -1 for any other line. "  0" must be followed by blanks up to its
// sixth column.
int group_code(std::string_view line) {
  const std::string_view code = line.substr(0, 3);
  if (code == "  0") {
    for (std::size_t i = 3; i < 6 && i < line.size(); ++i)
      if (line[i] != ' ') return -1;
    return 0;
  }
  if (code == "  8") return 8;
  if (code == " 10") return 10;
  if (code == " 20") return 20;
  if (code == " 30") return 30;
  if (code == " 42") return 42;
  return -1;
}

// A group value as a real of single precision; false when it is none.
bool read_value(std::string_view line, float& value) {
  double number = 0;
  if (parse_free_form(line, number) != ReadStatus::ok) return false;
  const float single = static_cast<float>(number);
  if (!std::isfinite(single)) return false;
  value = single;
  return true;
}

// The layer name: a word in free form.
std::string read_word(std::string_view line) {
  std::string word;
  if (parse_free_form(line, word) != ReadStatus::ok) return {};
  return word;
}

// The vertex being read and which of its groups have come.
struct Current {
  DxfVertex vertex;
  bool x = false;
  bool y = false;
  bool z = false;
  bool bulge = false;
};

}  // namespace

int dxf_layer_index(std::string_view name) {
  static constexpr std::string_view kUpper[] = {"MAN", "ENV", "SEC", "SNV"};
  static constexpr std::string_view kLower[] = {"man", "env", "sec", "snv"};
  const std::string_view head = name.substr(0, 3);
  for (int i = 0; i < 4; ++i)
    if (head == kUpper[i] || head == kLower[i]) return i;
  return kNoDxfLayer;
}

void read_LWPOLYLINE(LineSource& lines, std::string& line, int& vertex_count, std::string_view kind,
                     int& layer, int& status, DxfDrawing& drawing) {
  const bool lightweight = kind == "LWP";
  vertex_count = 0;
  status = 0;
  layer = kNoDxfLayer;
  std::vector<DxfVertex> vertices;
  Current current;
  // A POLYLINE's own header point is read but is no vertex: its vertices
  // come from its VERTEX entities.
  bool inside = lightweight;
  std::string layer_name;
  const auto take = [&] {
    vertices.push_back(current.vertex);
    ++vertex_count;
    current = {};
  };
  bool again = false;  // act on the code line in hand once more
  for (;;) {
    if (!again && !next_line(lines, line)) {
      status = -1;
      return;
    }
    again = false;
    const int code = group_code(line);
    if (code == 0) {
      if (!next_line(lines, line)) {
        status = -1;
        return;
      }
      if (lightweight) {
        if (current.x && current.y) take();
        break;
      }
      const bool complete = current.x && current.y && current.z;
      if (starts_with(line, "VERTEX")) {
        if (complete)
          take();
        else
          current = {};
        inside = true;
        continue;
      }
      if (complete) take();
      break;
    }
    if (code == 8) {
      if (!next_line(lines, line)) {
        status = -1;
        return;
      }
      layer_name = read_word(line);
      continue;
    }
    if (code < 0) continue;
    if (lightweight && code == 10 && current.x && current.y) {
      // The next vertex begins: the one in hand is complete, bulge or not.
      take();
      again = true;
      continue;
    }
    if (!next_line(lines, line)) {
      status = -1;
      return;
    }
    float value = 0;
    if (!read_value(line, value)) {
      if (!drawing.bad_value) drawing.bad_line = line;
      drawing.bad_value = true;
    }
    switch (code) {
      case 10:
        current.vertex.x = value;
        current.x = inside;
        break;
      case 20:
        current.vertex.y = value;
        current.y = inside;
        break;
      case 30:
        current.vertex.z = value;
        current.z = inside;
        break;
      default:
        current.vertex.bulge = value;
        current.bulge = inside;
        break;
    }
    const bool complete = current.x && current.y && current.bulge && (lightweight || current.z);
    if (complete) take();
  }

  if (vertices.size() < 2) return;
  const int index = dxf_layer_index(layer_name);
  if (index == kNoDxfLayer) return;
  layer = index;
  drawing.layer_found[static_cast<std::size_t>(index)] = 1;
  drawing.polylines.push_back({index, std::move(vertices)});
}

DxfDrawing scan_dxf(LineSource& lines) {
  DxfDrawing drawing;
  std::string line;
  bool have = next_line(lines, line);
  while (have && !starts_with(line, "EOF")) {
    const bool lightweight = starts_with(line, "LWPOLYLINE");
    if (lightweight || starts_with(line, "POLYLINE")) {
      int count = 0;
      int layer = kNoDxfLayer;
      int status = 0;
      read_LWPOLYLINE(lines, line, count, lightweight ? "LWP" : "POL", layer, status, drawing);
      if (status != 0) break;
      continue;  // the line after the entity is looked at first
    }
    have = next_line(lines, line);
  }
  return drawing;
}

}  // namespace wyndra
