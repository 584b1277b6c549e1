#include "payout/payout_stream.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>

#include "base/edit_format.h"
#include "base/fixed_fields.h"
#include "base/free_form.h"
#include "base/row_vector.h"
#include "base/session.h"
#include "base/warnings.h"
#include "payout/payout_types.h"

namespace wyndra {
namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr int kMsgStoreFull = 99;  // "Path data storage full"

bool is_annotation(std::string_view line) {
  return line.substr(0, 3) == "ANR";
}

// The text after the code, up to its last character that is neither blank nor NUL.
std::string_view annotation_text(std::string_view record) {
  if (record.size() <= 5) return {};
  std::string_view text = record.substr(5);
  const auto last = text.find_last_not_of(std::string_view(" \0", 2));
  return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

// Line 1 in fixed columns, for old files whose numbers touch.
bool read_line1_fixed(std::string_view line, double* values, int count) {
  for (int i = 0; i < count; ++i) {
    const auto value = read_real_field(line, 1 + 10 * i, 10, i < 3 ? 3 : 7);
    if (!value) return false;
    values[i] = *value;
  }
  return true;
}

// Line 1 free-form, or by fixed columns when that does not read (fixed
// tells which). plain tells whether every value was a plain number with
// blanks between: no null value, slash or repeat then left one out.
bool read_line1(std::string_view line, bool third_vector, PayRecord& r, bool& fixed, bool& plain) {
  double v[9] = {};
  const bool free_form =
      (third_vector ? parse_free_form_numbers(line, plain, v[0], v[1], v[2], v[3], v[4], v[5], v[6],
                                              v[7], v[8])
                    : parse_free_form_numbers(line, plain, v[0], v[1], v[2], v[3], v[4], v[5])) ==
      ReadStatus::ok;
  fixed = !free_form;
  if (!free_form && !read_line1_fixed(line, v, third_vector ? 9 : 6)) return false;
  r.fibre = {v[0], v[1], v[2]};
  r.direction = {v[3], v[4], v[5]};
  if (third_vector) r.third = {v[6], v[7], v[8]};
  return true;
}

void show_scan_error(Session& session, long line_number) {
  // The line number stands in columns 40 to 49, as I10.
  std::string text = "Error reading payout file line number  ";
  text += format_int("(I10)", line_number).value_or("**********");
  show_error_text(session, text);
}

// Line 1's fibre point where it is not three plain numbers: free-form, else
// by fixed columns. Out of line, so that the scan's usual way stays short.
[[gnu::noinline]] bool read_fibre_point(std::string_view line, Vec3& c) {
  if (parse_free_form(line, c[0], c[1], c[2]) == ReadStatus::ok) return true;
  double v[3] = {};
  if (!read_line1_fixed(line, v, 3)) return false;
  c = {v[0], v[1], v[2]};
  return true;
}

// The next record that is not an annotation, after one that is.
[[gnu::noinline]] ReadStatus skip_annotations(RecordReader& channel, std::string_view& line) {
  ReadStatus status = ReadStatus::ok;
  do {
    status = channel.read_record(line);
  } while (status == ReadStatus::ok && is_annotation(line));
  return status;
}

// Reads one point record for the scan, which needs only its fibre point and
// its eye's X: 0, 1 at the end of the file, -1 on failure (the record may
// then be partly filled). The rest of the record is read by the point loop,
// which reports it when it does not read. Nearly every record is plain
// numbers after a point record: that way is inline.
inline int next_scanned_record(RecordReader& channel, long& counter, PayRecord& record) {
  // Line 1 is a view into the channel, taken apart before line 2 is read.
  std::string_view line;
  ReadStatus status = channel.read_record(line);
  if (status == ReadStatus::ok && is_annotation(line)) status = skip_annotations(channel, line);
  if (status == ReadStatus::end_of_file) return 1;
  if (status != ReadStatus::ok) return -1;
  Vec3& c = record.fibre;
  if (free_form_detail::plain_numbers(line.data(), line.data() + line.size(), c.data(), 3) ==
          nullptr &&
      !read_fibre_point(line, c))
    return -1;
  ++counter;
  std::string_view line2;
  if (channel.read_record(line2) != ReadStatus::ok) return -1;
  if (free_form_detail::plain_numbers(line2.data(), line2.data() + line2.size(), &record.eye[0],
                                      1) != nullptr)
    return 0;
  return parse_free_form(line2, record.eye[0]) == ReadStatus::ok ? 0 : -1;
}

double axis_angle(const Vec3& p) {
  return std::atan2(p[2], p[1]);
}

}  // namespace

void apply_annotation(std::string_view record, AnnotationState& state, const ExpandBlock& expand) {
  const std::string_view text = annotation_text(record);
  state.anr_text.assign(text);
  const auto code = read_int_field(record.substr(0, 5), 4, 2);
  if (!code) return;
  // Columns 6 on, as the fixed-column reads see them.
  const auto column = [&](int c) {
    return static_cast<std::size_t>(c) <= record.size() ? record[c - 1] : ' ';
  };
  switch (*code) {
    case 1:
      if (expand) expand(kBlockAnr02);
      break;
    case 2:
      if (expand) expand(kBlockAnr01);
      break;
    case 14:
      if (expand) expand(kBlockAnrRecover);
      break;
    case 3:
      for (int k = 1; k <= 6; ++k) state.anr_axis_flags[k - 1] = column(5 + k) == '1' ? 1 : 0;
      break;
    case 4: {
      state.feed_override = 1.0;
      const auto factor = text.empty() ? std::nullopt : read_real_field(record, 6, 8, 3);
      if (factor) state.feed_override = *factor;
      break;
    }
    case 5: {
      state.anr_run_length = 0;
      const auto run = text.empty() ? std::nullopt : read_int_field(record, 6, 10);
      if (run) state.anr_run_length = *run;
      break;
    }
    case 6:
      state.anr06_flag = 1;
      break;
    case 8:
      state.anr08_flag = 1;
      break;
    case 10:
      state.anr10_flag = 1;
      break;
    case 15:
      state.anr15_flag = 1;
      break;
    case 11: {
      state.anr11_value = 0.0;
      const auto value = text.empty() ? std::nullopt : read_real_field(record, 6, 12, 3);
      if (value) {
        state.anr11_value = *value;
        state.anr11_set = 1;
      }
      break;
    }
    case 12:
      state.anr12_flag = column(6) == '1' ? 1 : 0;
      if (state.anr12_flag == 1) state.anr13_flag = 0;
      break;
    case 13:
      state.anr13_flag = column(6) == '1' ? 1 : 0;
      if (state.anr13_flag == 1) state.anr12_flag = 0;
      break;
    default:  // 07, 09, 16 and unknown codes carry no action
      break;
  }
}

ReadStatus read_pay_line(RecordReader& channel, std::string& line) {
  std::string_view record;
  for (;;) {
    const ReadStatus status = channel.read_record(record);
    if (status != ReadStatus::ok) return status;
    if (!is_annotation(record)) break;
  }
  line.assign(record);
  return ReadStatus::ok;
}

ReadStatus apply_pay_annotations(RecordReader& channel, std::string_view& line,
                                 AnnotationState& state, const ExpandBlock& expand) {
  for (;;) {
    apply_annotation(line, state, expand);
    const ReadStatus status = channel.read_record(line);
    if (status != ReadStatus::ok) return status;
    if (!is_annotation(line)) return ReadStatus::ok;
  }
}

ReadStatus read_pay_line(RecordReader& channel, std::string& line, AnnotationState& state,
                         const ExpandBlock& expand) {
  std::string_view record;
  const ReadStatus status = read_pay_line(channel, record, state, expand);
  if (status == ReadStatus::ok) line.assign(record);
  return status;
}

int parse_pay_record(Session& session, long& line_counter, RecordReader& channel,
                     std::string_view line1, int type, PayRecord& record,
                     bool want_running_length) {
  return parse_pay_record(line_counter, channel, line1, JPID(session, kThirdVector, type), record,
                          want_running_length);
}

int parse_pay_record(long& line_counter, RecordReader& channel, std::string_view line1,
                     bool third_vector, PayRecord& record, bool want_running_length) {
  bool fixed = false;
  bool plain = false;
  if (!read_line1(line1, third_vector, record, fixed, plain)) return -1;
  ++line_counter;
  std::string_view line2;
  if (channel.read_record(line2) != ReadStatus::ok) return -1;
  Vec3& e = record.eye;
  // A line that holds the running length holds the four values before it:
  // they read the same either way.
  if (!want_running_length)
    return parse_free_form(line2, e[0], e[1], e[2], record.free_length) == ReadStatus::ok ? 0 : -1;
  if (parse_free_form(line2, e[0], e[1], e[2], record.free_length, record.running_length) ==
      ReadStatus::ok) {
    return 0;
  }
  // Files of the older layout have no running length.
  if (parse_free_form(line2, e[0], e[1], e[2], record.free_length) == ReadStatus::ok) {
    record.running_length = -1.0;
    return 0;
  }
  return -1;
}

int scan_pay_file(Session& session, RecordReader& channel, int& count, int type, PayScan& scan,
                  const Mat3* turn) {
  if (type == kIncrementsPayoutType) return 0;
  // The message gives the reader's own line number, which counts the header
  // variables and annotation records too.
  long counter = 0;
  std::string line;
  PayRecord record;
  // A turned point is read whole: its eye and direction turn with it, and
  // the machine's turn into its plane is measured on them.
  const bool third_vector = turn && JPID(session, kThirdVector, type);
  const auto next = [&] {
    if (!turn) return next_scanned_record(channel, counter, record);
    std::string_view first;
    ReadStatus status = channel.read_record(first);
    if (status == ReadStatus::ok && is_annotation(first)) status = skip_annotations(channel, first);
    if (status == ReadStatus::end_of_file) return 1;
    if (status != ReadStatus::ok ||
        parse_pay_record(counter, channel, first, third_vector, record, false) != 0)
      return -1;
    record.fibre = vec::row_times(record.fibre, *turn);
    record.direction = vec::row_times(record.direction, *turn);
    record.eye = vec::row_times(record.eye, *turn);
    return 0;
  };
  if (next() != 0) {
    show_scan_error(session, channel.record_number());
    return -1;
  }
  scan.min_eye_x = scan.max_eye_x = record.eye[0];
  double previous = axis_angle(record.fibre);
  double previous_eye = axis_angle(record.eye);
  double previous_direction = axis_angle(record.direction);
  double eye_turn = 0;
  double direction_turn = 0;
  const auto turn_between = [](double from, double to) {
    double d = from - to;
    if (std::abs(d) > std::numbers::pi) d -= std::copysign(2 * std::numbers::pi, d);
    return d;
  };
  double total = 0;
  const int stated = count;
  int limit = count;
  if (count == -1) {
    limit = kMaxStreamedRecords;
  } else if (count < 2) {
    limit = 1;
  }
  count = 1;
  for (int k = 2; k <= limit; ++k) {
    const int status = next();
    // A file that ends before its stated count was cut short: an NC program
    // made from it would end early without a word. The line it lacks is told.
    if (status == 1 && stated >= 2) {
      show_scan_error(session, channel.record_number());
      scan.total_rotation = total * kDegreesPerRadian;
      return -1;
    }
    if (status == 1) break;
    if (status != 0) {
      show_scan_error(session, channel.record_number());
      scan.total_rotation = total * kDegreesPerRadian;
      return -1;
    }
    count = k;
    scan.min_eye_x = std::min(scan.min_eye_x, record.eye[0]);
    scan.max_eye_x = std::max(scan.max_eye_x, record.eye[0]);
    const double angle = axis_angle(record.fibre);
    double d = previous - angle;
    if (std::abs(d) > std::numbers::pi) d -= std::copysign(2 * std::numbers::pi, d);
    total += d;
    previous = angle;
    if (turn) {
      const double eye = axis_angle(record.eye);
      const double direction = axis_angle(record.direction);
      eye_turn += turn_between(previous_eye, eye);
      direction_turn += turn_between(previous_direction, direction);
      previous_eye = eye;
      previous_direction = direction;
    }
  }
  scan.direction_flag = total <= 0 ? 1 : 0;
  scan.total_rotation = total * kDegreesPerRadian;
  scan.eye_turn = eye_turn * kDegreesPerRadian;
  scan.direction_turn = direction_turn * kDegreesPerRadian;
  scan.scale = 1.0;
  // A file without a count is read up to the limit: a point beyond it would
  // be lost without a word.
  if (stated == -1 && count == limit) {
    const ReadStatus more = read_pay_line(channel, line);
    if (more == ReadStatus::ok) {
      warning_box_by_number(session, kMsgStoreFull);
      return -1;
    }
    if (more == ReadStatus::error) {
      show_scan_error(session, channel.record_number());
      return -1;
    }
  }
  return 0;
}

}  // namespace wyndra
