/*
 * Reads a payout file once from front to back, stopping at the first failure, then computes
 * machine axis values for the points it collected. The header is taken in a fixed order, since
 * each read continues where the last one left the channel. The point loop then stores each record
 * with its place in the annotation list. The axis pass waits until the end of the file, because
 * the rotation sense it hands to trans_all is drawn from up to five points together.
 */
#include "post/payout_file_check.h"

#include <cmath>
#include <new>
#include <string>
#include <vector>

#include "base/angle_constants.h"
#include "base/fixed_fields.h"
#include "base/folder_paths.h"
#include "base/header_variables.h"
#include "base/record_reader.h"
#include "base/session.h"
#include "base/text_output.h"
#include "base/warnings.h"
#include "mandrel/list_reader.h"
#include "payout/payout_stream.h"
#include "post/post_commands.h"

namespace wyndra {
namespace {

// Reaching either capacity ends the check, so at most 999 annotations and 4,999 points get as far
// as the axis pass.
constexpr std::size_t kAnnotationCapacity = 1000;
constexpr std::size_t kPointCapacity = 5000;
constexpr std::size_t kAnnotationWidth = 80;
constexpr std::size_t kMandrelNameWidth = 30;
constexpr int kCheckMachineType = 4;

// The record is held after the optional mandrel transform. The axes are three angles in radians,
// then the three eye coordinates.
struct CheckedPoint {
  PayRecord record;
  std::array<double, 6> axes{};
  int annotation_count = 0;
  int first_annotation = 0;
};

// Strips trailing blanks and NULs only. The result views the caller's characters, so they must
// outlive it.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.remove_suffix(1);
  return text;
}

// The matrix is stored by columns: v = (1, 0, 0) gives (m[0], m[1], m[2]).
Vec3 transformed(const Mat3& m, const Vec3& v) {
  return {m[0] * v[0] + m[3] * v[1] + m[6] * v[2], m[1] * v[0] + m[4] * v[1] + m[7] * v[2],
          m[2] * v[0] + m[5] * v[1] + m[8] * v[2]};
}

// An angle step of more than half a turn is the short way round.
double short_way(double step) {
  // Takes off one full turn at most: 3.5 becomes 3.5 - 6.283 = -2.783, while a step of exactly
  // half a turn stays as it is.
  if (std::fabs(step) > kPi) step -= std::copysign(2.0 * kPi, step);
  return step;
}

// The payout type and the six flags of line 1, "(I6,6(1X,I1))".
int read_type_and_flags(std::string_view line, int& type) {
  const auto value = read_int_field(line, 1, 6);
  if (!value) return 1;
  // The flags stand in columns 8, 10, 12, 14, 16 and 18. They only have to be readable, and type
  // is set only once all of them are.
  for (int k = 0; k < 6; ++k)
    if (!read_int_field(line, 8 + 2 * k, 1)) return 1;
  type = static_cast<int>(*value);
  return 0;
}

// Mandrel rotation sense of the first points: 1 when their eye turns the
// negative way about X (or not at all), else 0.
int rotation_sense(const std::vector<CheckedPoint>& points) {
  const std::size_t n = std::min<std::size_t>(points.size(), 5);
  double sum = 0;
  // Adds up to four steps of the eye's angle in the Y-Z plane. With fewer than two points the sum
  // stays 0 and the result is 1.
  for (std::size_t i = 1; i < n; ++i) {
    const auto& a = points[i - 1].record.eye;
    const auto& b = points[i].record.eye;
    sum += short_way(std::atan2(b[2], b[1]) - std::atan2(a[2], a[1]));
  }
  return sum <= 0 ? 1 : 0;
}

}  // namespace

int report_line_error(Session& session, int status, int& line_no) {
  if (status == 0) {
    ++line_no;
    return 0;
  }
  warning_box_by_number(session, 57);
  text_window_write(session, fill_xxx_int("Error line xxx", "(I0)", line_no));
  return 1;
}

void payout_file_check(Session& session) {
  std::vector<std::string> annotations;
  std::vector<CheckedPoint> points;
  try {
    annotations.reserve(kAnnotationCapacity);
    points.reserve(kPointCapacity);
  } catch (const std::bad_alloc&) {
    text_window_write(session, "nc_pay_proc. alloc fail");
    return;
  }

  const std::string name(trimmed(session.program.payout_file_name));
  RecordReader channel;
  const auto path = name.empty() ? std::nullopt : find_file_ignoring_case("", name);
  if (!path || !channel.open(*path)) {
    console_write_msg(session, 257);
    text_window_write(session, name);
    return;
  }

  // The header: every read is numbered, and the first failing one is shown.
  int check = 1;
  std::string_view record;
  if (report_line_error(session, iostat_of(channel.read_record(record)), check)) return;
  const std::string line1(record.substr(0, kPayLineLength));
  int type = 0;
  if (report_line_error(session, read_type_and_flags(line1, type), check)) return;
  if (report_line_error(session, iostat_of(channel.read_record(record)), check)) return;
  std::string_view mandrel_name = record;
  // For a blank record find_first_not_of gives npos. The min turns that into the whole length,
  // leaving an empty name that fails the length test below.
  mandrel_name.remove_prefix(std::min(mandrel_name.find_first_not_of(' '), mandrel_name.size()));
  if (trimmed(mandrel_name.substr(0, kMandrelNameWidth)).size() < 5) {
    warning_box_by_number(session, 53);
    return;
  }
  ListReader list(channel);
  int header_ints[2] = {0, 0};
  double header_reals[3] = {0, 0, 0};
  if (report_line_error(session,
                        list.read({header_ints[0], header_ints[1], header_reals[0], header_reals[1],
                                   header_reals[2]}),
                        check))
    return;
  session.program.reapay_count = 0;
  session.program.header_var_add_flag = 1;
  int status = 0;
  read_pay_vars(session, channel, status);
  if (report_line_error(session, status, check)) return;
  int point_count = 0;
  if (report_line_error(session, list.read({point_count}), check)) return;

  // The points, each after its annotation lines.
  const auto& mandrel = session.mandrel;
  // Points are read until the file ends, whatever count the header gave.
  for (;;) {
    CheckedPoint point;
    // Counted from 1: after three stored annotations the next point gets 4, even if it has none of
    // its own.
    point.first_annotation = static_cast<int>(annotations.size()) + 1;
    ReadStatus read = channel.read_record(record);
    for (; read == ReadStatus::ok && record.starts_with("ANR");
         read = channel.read_record(record)) {
      ++point.annotation_count;
      annotations.emplace_back(record.substr(0, kAnnotationWidth));
      if (annotations.size() == kAnnotationCapacity) {
        text_window_write(session, "need to realloc nc_pay_proc 1");
        return;
      }
    }
    if (read == ReadStatus::end_of_file) break;
    if (read == ReadStatus::error) {
      int line = static_cast<int>(channel.record_number()) + 1;
      report_line_error(session, 1, line);
      return;
    }
    long line_counter = channel.record_number();
    if (parse_pay_record(session, line_counter, channel, record.substr(0, kPayLineLength), type,
                         point.record) != 0) {
      int line = static_cast<int>(line_counter);
      report_line_error(session, 1, line);
      return;
    }
    // Done before the point is stored, so the rotation sense and the axis values both come from
    // transformed vectors.
    if (mandrel.pay_transform_on == 1) {
      auto& r = point.record;
      for (Vec3* v : {&r.eye, &r.direction, &r.third, &r.fibre})
        *v = transformed(mandrel.pay_transform, *v);
    }
    points.push_back(point);
    if (points.size() == kPointCapacity) {
      text_window_write(session, "need to realloc nc_pay_proc 2");
      return;
    }
  }

  // Machine axis values for machine type 4, each step taken the short way.
  const int sense = rotation_sense(points);
  const auto& machine = session.post.sm;
  for (std::size_t i = 0; i < points.size(); ++i) {
    auto& r = points[i].record;
    Vec3 eye{}, angles{}, twist{};
    double kappa = 0;
    int transform_status = 0;
    trans_all(session, eye, angles, kappa, twist, r.eye, r.direction, r.third, r.fibre, 0.0,
              machine.ax5_zoffset, sense, machine.eye_yaw_limit, kCheckMachineType,
              transform_status);
    if (transform_status != 0) return;
    const std::array<double, 6> values{angles[0], angles[1], angles[2], eye[0], eye[1], eye[2]};
    points[i].axes = values;
    if (i == 0) continue;
    for (std::size_t k = 0; k < 6; ++k) {
      // Measured from the previous unwrapped value, so an angle runs on across the half-turn
      // limit: after 3.0, a value of -3.0 gives a step of -6.0, shortened to 0.283, and the axis
      // becomes 3.283.
      double step = values[k] - points[i - 1].axes[k];
      // Only the first three values are angles; the eye coordinates keep their plain difference.
      if (k < 3) step = short_way(step);
      points[i].axes[k] = points[i - 1].axes[k] + step;
    }
  }
}

}  // namespace wyndra
