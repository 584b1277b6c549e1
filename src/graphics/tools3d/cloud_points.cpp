// Cloud-point files: points separated by ";" or ",", placed in the mandrel's
// frame by optional origin, axis and scale keys, stored as nodes of the point
// database.

#include <cerrno>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/folder_paths.h"
#include "base/free_form.h"
#include "base/record_reader.h"
#include "base/rounding.h"
#include "base/select_file.h"
#include "base/session.h"
#include "base/text_output.h"
#include "graphics/tools3d/tool_geometry.h"
#include "graphics/tools3d/tools3d.h"
#include "mandrel/point_database.h"

namespace wyndra {
namespace {

constexpr std::size_t kLineLength = 128;
constexpr int kCsvFileKind = 40;
constexpr int kNameCapacity = 30;
constexpr int kShortestName = 6;

bool is_comment(std::string_view line) {
  return !line.empty() && (line[0] == '$' || line[0] == '!' || line[0] == '#');
}

// The numbers of the fields of text, up to the first field that is empty or
// not a number.
std::vector<double> field_numbers(std::string_view text, char separator) {
  std::vector<double> numbers;
  for (;;) {
    const std::size_t end = text.find(separator);
    const std::string_view field = text.substr(0, end);
    double value = 0;
    if (parse_free_form(field, value) != ReadStatus::ok) break;
    numbers.push_back(value);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return numbers;
}

Vec3 cross(const Vec3& a, const Vec3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

bool normalise(Vec3& v) {
  const double size = length(v);
  if (!(size > 0) || !std::isfinite(size)) return false;
  for (double& c : v) c /= size;
  return true;
}

struct Axes {
  std::array<Vec3, 3> axis{Vec3{1, 0, 0}, Vec3{0, 1, 0}, Vec3{0, 0, 1}};
  std::array<bool, 3> given{};
};

// The frame from the axes given: two give the third, fewer leave the
// identity. An axis of no length counts as not given.
std::array<Vec3, 3> complete_frame(Axes a) {
  for (std::size_t i = 0; i < 3; ++i)
    if (a.given[i]) a.given[i] = normalise(a.axis[i]);
  Vec3& X = a.axis[0];
  Vec3& Y = a.axis[1];
  Vec3& Z = a.axis[2];
  const std::array<Vec3, 3> identity{Vec3{1, 0, 0}, Vec3{0, 1, 0}, Vec3{0, 0, 1}};
  bool ok = true;
  if (a.given[0] && a.given[1]) {
    Z = cross(X, Y);
    ok = normalise(Z);
    Y = cross(Z, X);
  } else if (a.given[0] && a.given[2]) {
    Y = cross(Z, X);
    ok = normalise(Y);
    Z = cross(X, Y);
  } else if (a.given[1] && a.given[2]) {
    X = cross(Y, Z);
    ok = normalise(X);
    Z = cross(X, Y);
  } else {
    return identity;
  }
  // Two parallel axes span no frame.
  return ok ? a.axis : identity;
}

bool read_lines(const std::string& path, std::vector<std::string>& lines, int& error) {
  RecordReader in;
  errno = 0;
  if (!in.open(path)) {
    error = errno != 0 ? errno : ENOENT;
    return false;
  }
  std::string_view record;
  while (in.read_record(record) == ReadStatus::ok)
    lines.emplace_back(record.substr(0, kLineLength));
  return true;
}

}  // namespace

void read_csv_frame(Session& session, int mode, int& status) {
  status = 0;
  std::string name;
  int name_length = 0;
  int chosen = 0;
  select_file(session, kCsvFileKind, 1, name, kNameCapacity, name_length, ".csv", 0, chosen);
  if (chosen != 0) {
    status = chosen;
    return;
  }
  if (static_cast<int>(name.size()) < kShortestName) {
    text_window_write(session,
                      "Cloud point file name shorter than 6 characters, nothing read > " + name);
    return;
  }
  std::vector<std::string> lines;
  int error = 0;
  if (!read_lines(find_file_ignoring_case("", name).value_or(name), lines, error)) {
    status = error;
    return;
  }

  std::optional<char> separator;
  for (const std::string& line : lines)
    if (!is_comment(line) && line.find_first_of(";,") != std::string::npos) {
      separator = line.find(';') != std::string::npos ? ';' : ',';
      break;
    }
  // A file without points leaves the point database as it was: switching it
  // to the node arrays with no node would hide the mandrel's nodes from the
  // tools that read them.
  const auto no_points = [&] {
    text_window_write(session, "No data line in cloud point file > " + name);
    status = kCsvNoDataLine;
  };
  if (!separator) {
    no_points();
    return;
  }

  CsvFrame frame;
  Axes axes;
  for (const std::string& line : lines) {
    const std::string_view text(line);
    const auto three = [&](std::size_t key_length, Vec3& target) {
      const std::vector<double> v = field_numbers(text.substr(key_length), *separator);
      if (v.size() != 3) return false;
      target = {v[0], v[1], v[2]};
      return true;
    };
    if (text.starts_with("$ORIGIN")) {
      three(7, frame.origin);
    } else if (text.starts_with("$SCALE")) {
      three(6, frame.scale);
    } else {
      const char* keys[] = {"$XAXIS", "$YAXIS", "$ZAXIS"};
      for (std::size_t i = 0; i < 3; ++i)
        if (text.starts_with(keys[i]) && three(6, axes.axis[i])) axes.given[i] = true;
    }
  }
  const std::array<Vec3, 3> F = complete_frame(axes);
  for (std::size_t c = 0; c < 3; ++c)
    for (std::size_t r = 0; r < 3; ++r) frame.axes[3 * c + r] = F[c][r];

  struct Point {
    Vec3 xyz;
    double value;
  };
  std::vector<Point> points;
  for (const std::string& line : lines) {
    if (is_comment(line) || line.find(*separator) == std::string::npos) {
      std::string shown = line;
      shown.erase(shown.find_last_not_of(' ') + 1);
      text_window_write(session, shown);
      continue;
    }
    const std::vector<double> v = field_numbers(line, *separator);
    if (v.size() < 4) continue;
    const Vec3 P{v[1] + frame.origin[0], v[2] + frame.origin[1], v[3] + frame.origin[2]};
    Vec3 W{};
    for (std::size_t r = 0; r < 3; ++r)
      W[r] = frame.scale[r] * (F[0][r] * P[0] + F[1][r] * P[1] + F[2][r] * P[2]);
    points.push_back({W, static_cast<double>(nint(v[0]))});
  }
  if (points.empty()) {
    no_points();
    return;
  }

  MandrelState& m = session.mandrel;
  const int base = mode == 1 ? m.IPTOT : 0;
  // Appended points join the nodes already there: nodes generated from a
  // profile are put into the node arrays first, so that they are still
  // served once the arrays serve every node.
  if (mode == 1 && m.mesh_mandrel != 1 && m.mesh_nodes_direct != 1) {
    for (int n = 1; n <= base; ++n) {
      Vec3 p{};
      double value = 0;
      dNODPT(session, n, p, value);
      add_mesh_node(session, n, p, value);
    }
  }
  session.graphics.gl3d.tools.csv_frame = frame;
  m.node_max = 0;
  m.mesh_nodes_direct = 1;
  m.mesh_mandrel = 1;
  int stored = 0;
  for (const Point& p : points) {
    if (!add_mesh_node(session, base + stored + 1, p.xyz, p.value)) break;
    ++stored;
  }
  if (stored > 0) m.IPTOT = base + stored;
}

}  // namespace wyndra
