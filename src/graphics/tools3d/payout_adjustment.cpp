// Payout point adjustment: a selected payout point moved sideways off its
// free fibre and the payout path, and the payout file written again with the
// moved points.

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "base/edit_format.h"
#include "base/file_save.h"
#include "base/folder_paths.h"
#include "base/free_form.h"
#include "base/record_reader.h"
#include "base/session.h"
#include "base/text_output.h"
#include "graphics/gl/scene_lists.h"
#include "graphics/tools3d/tool_geometry.h"
#include "graphics/tools3d/tools3d.h"

namespace wyndra {
namespace {

// Coordinates in a file are rounded text, so an exact comparison would miss: written with E13.5,
// 1234.56 becomes 0.12346E+04, which is 0.04 off.
constexpr double kMatchDistance = 0.05;
constexpr std::size_t kLineLength = 132;

// The inverse matrix is stored column by column: p = (0, 1, 0) gives m[3], m[4], m[5]. No shift is
// added to the product.
Vec3 in_file_frame(const Session& session, const Vec3& p) {
  const Mat3& m = session.mandrel.pay_transform_inverse;
  return {m[0] * p[0] + m[3] * p[1] + m[6] * p[2], m[1] * p[0] + m[4] * p[1] + m[7] * p[2],
          m[2] * p[0] + m[5] * p[1] + m[8] * p[2]};
}

// Gives a copy of its own, which stays valid when the next record replaces the view it came from.
// A line of blanks gives an empty string, as npos + 1 wraps to 0.
std::string trimmed_line(std::string_view line) {
  std::string s(line.substr(0, kLineLength));
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

// The first selected record with a pending move whose unmoved payout point
// lies within 0.05 of x (file frame): its index, else nullopt.
std::optional<std::size_t> matching_record(const Session& session, const Vec3& x) {
  const Tools3dState& tools = session.graphics.gl3d.tools;
  for (int i = 0; i < tools.selected_point_count; ++i) {
    const SelectedPoint& s = tools.selected_points[static_cast<std::size_t>(i)];
    // A move already written has its mark at 0, so one selected record is used for one place in
    // the file only.
    if (s.adjusted != 1) continue;
    const Vec3* pay = store_slot(session, 2 * s.point);
    if (!pay) continue;
    if (length(minus(in_file_frame(session, *pay), x)) < kMatchDistance)
      return static_cast<std::size_t>(i);
  }
  return std::nullopt;
}

}  // namespace

int adjust_payout_point(Session& session, int point, double distance) {
  Tools3dState& tools = session.graphics.gl3d.tools;
  SelectedPoint* record = nullptr;
  for (int i = 0; i < tools.selected_point_count && !record; ++i)
    if (tools.selected_points[static_cast<std::size_t>(i)].point == point)
      record = &tools.selected_points[static_cast<std::size_t>(i)];
  if (!record) return -2;
  // The last record of the payout has no next payout point to give the
  // path's direction: it is refused as a point without a normal.
  const CircuitSlots c = last_circuit(session);
  // Point p has its fibre point in slot 2p - 1 and its payout point in slot 2p. For point 3 that
  // is 5 and 6, with the next payout point in 8.
  const int next = 2 * point + 2;
  if (point < 1 || c.count < 1 || next > c.first + c.count - 1) return -1;
  const Vec3& P = *store_slot(session, 2 * point);
  const Vec3& F = *store_slot(session, 2 * point - 1);
  const Vec3& Q = *store_slot(session, next);
  const Vec3 u = minus(Q, P);
  const Vec3 w = minus(P, F);
  // The cross product of path direction and fibre direction, square to both; the sign of the
  // distance picks the side. A path along +x with a fibre along +z gives -y.
  const Vec3 n{u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
  const double size = length(n);
  // The size is zero when path and fibre are parallel or either has no length; the negated test
  // refuses a NaN as well.
  if (!(size > 0)) return -1;
  // Measured from the stored payout point, so a second call replaces the earlier move and does not
  // add to it.
  record->adjusted_xyz = {P[0] + distance * n[0] / size, P[1] + distance * n[1] / size,
                          P[2] + distance * n[2] / size};
  record->distance = distance;
  record->adjusted = 1;
  return 0;
}

void apply_pay_adjustments(Session& session, int& status) {
  static const auto annotation_format = EditFormat::compile("(A5,6E13.5)");
  static const auto point_format = EditFormat::compile("(5E13.5)");
  status = -1;
  Tools3dState& tools = session.graphics.gl3d.tools;
  int pending = 0;
  for (int i = 0; i < tools.selected_point_count; ++i)
    pending += tools.selected_points[static_cast<std::size_t>(i)].adjusted == 1 ? 1 : 0;
  if (pending == 0) {
    text_window_write(session, "no adjustment points defined");
    return;
  }
  std::string name = session.program.payout_file_name;
  name.erase(0, name.find_first_not_of(' '));
  name.erase(name.find_last_not_of(' ') + 1);
  if (session.program.display_mode != 4 || name.empty()) {
    text_window_write(session, "Option only for PAY file");
    return;
  }
  const std::size_t dot = name.find('.');
  RecordReader in;
  if (dot == std::string::npos || dot < 1 || !is_bare_name(name) ||
      !in.open(find_file_ignoring_case("", name).value_or(name))) {
    text_window_write(session, "Invalid PAY file name");
    return;
  }
  // The whole stem is kept: a name cut to a field's length would lose its
  // extension.
  const std::string adjusted_name = name.substr(0, dot) + "_A.pay";
  FileSave out(session);
  if (!out.open(adjusted_name)) {
    text_window_write(session, "Errror Opening new PAY file " + adjusted_name);
    return;
  }

  std::vector<std::size_t> applied;
  std::string_view line;
  bool more = true;
  bool unreadable = false;
  const auto next_line = [&](std::string_view& record) {
    if (!more) return false;
    const ReadStatus read = in.read_record(record);
    unreadable = read == ReadStatus::error;
    more = read == ReadStatus::ok;
    return more;
  };
  for (int i = 0; i < 3 && next_line(line); ++i) out.write_record(trimmed_line(line));
  while (next_line(line)) {
    out.write_record(trimmed_line(line));
    // The line is written before this test, so the first line without '$' is copied here too and
    // is not taken for a point record.
    if (line.empty() || line[0] != '$') break;
  }
  while (next_line(line)) {
    if (line.substr(0, 3) == "ANR") {
      out.write_record(trimmed_line(line));
      continue;
    }
    // Copied before the next read, which replaces line. A point takes two records, and its
    // coordinates are in the second.
    const std::string first = trimmed_line(line);
    if (!next_line(line)) {
      out.write_record(first);
      break;
    }
    const std::string second = trimmed_line(line);
    Vec3 x{};
    double free_length = 0;
    double step = 0;
    std::optional<std::size_t> match;
    // The counter spares the parsing once the last move is written. A second record that does not
    // read as five numbers is copied unchanged.
    if (pending > 0 &&
        parse_free_form(second, x[0], x[1], x[2], free_length, step) == ReadStatus::ok)
      match = matching_record(session, x);
    if (!match) {
      out.write_record(first);
      out.write_record(second);
      continue;
    }
    SelectedPoint& s = tools.selected_points[*match];
    const Vec3 T = in_file_frame(session, *store_slot(session, 2 * s.point));
    const Vec3 A = in_file_frame(session, s.adjusted_xyz);
    std::string record;
    (*annotation_format)(record, "ANR16", T[0], T[1], T[2], A[0], A[1], A[2]);
    // Three records replace two: ANR16 with the old and the new position, the first record as it
    // was, and the second with new coordinates but the free length and step read from the file.
    out.write_record(record);
    out.write_record(first);
    record.clear();
    (*point_format)(record, A[0], A[1], A[2], free_length, step);
    out.write_record(record);
    s.adjusted = 0;
    // Remembered because the mark is already cleared: if the reading or the commit fails, the
    // moves in this list are made pending again.
    applied.push_back(*match);
    --pending;
  }
  in.close();
  // A payout that cannot be read whole gives no adjusted copy: a cut copy
  // would wind as a shorter payout.
  if (unreadable) {
    for (const std::size_t i : applied) tools.selected_points[i].adjusted = 1;
    text_window_write(session, "Error reading PAY file > " + name);
    return;
  }
  if (!out.commit()) {
    // Nothing was written: the moves stay pending.
    for (const std::size_t i : applied) tools.selected_points[i].adjusted = 1;
    text_window_write(session, "Errror Opening new PAY file " + adjusted_name);
    return;
  }
  status = 0;
}

}  // namespace wyndra
