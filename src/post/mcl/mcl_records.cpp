// The records of an Entec MCL program and the part-program lines each one
// becomes.

#include "post/mcl/mcl_records.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "base/edit_format.h"
#include "base/free_form.h"
#include "base/text_output.h"

namespace wyndra {
namespace {

constexpr double kDegreesPerRadian = 57.2957795130823;
constexpr std::size_t kLineCapacity = 256;
// A word of the part program holds at most nine digits before its decimal
// point; a controller refuses longer ones.
constexpr double kWordLimit = 1e9;
constexpr std::ptrdiff_t kWordDigits = 9;
// A feed written as "0." stalls the machine; the smallest one F0.0 holds.
constexpr double kSmallestFeed = 1.0;
// The words of a point line: the feed, the rotation and the linear axes.
constexpr std::string_view kFeedFormat = "(F0.0)";
constexpr std::string_view kRotationFormat = "(F0.7)";
constexpr std::string_view kAxisFormat = "(F0.4)";

std::string real_text(std::string_view format, double value) {
  return format_real(format, value).value_or("*");
}

// A value the part program does not write, held to the size of a word.
bool fits_word(double value) {
  return std::isfinite(value) && std::abs(value) < kWordLimit;
}

// Judged on the text written: rounding carries 999999999.99996 to ten digits.
bool fits_word(std::string_view format, double value) {
  if (!std::isfinite(value)) return false;
  const std::string text = real_text(format, value);
  const auto point = std::find(text.begin(), text.end(), '.');
  const auto digits =
      std::count_if(text.begin(), point, [](char c) { return c >= '0' && c <= '9'; });
  const bool any_digit =
      digits > 0 || std::any_of(point, text.end(), [](char c) { return c >= '0' && c <= '9'; });
  return any_digit && digits <= kWordDigits;
}

// The feed as F0.0 writes it reads as 0 (below a half, or a half rounded to
// even): its digits are zeros. Told from the text, not read back with the
// locale's decimal sign.
bool feed_written_as_zero(double feed) {
  const std::string text = real_text(kFeedFormat, feed);
  return text.find('0') != std::string::npos &&
         text.find_first_of("123456789") == std::string::npos;
}

void add_line(std::string& out, std::string_view text) {
  out += text;
  out += '\n';
}

// A control character would let the text of a comment or message start a
// line of its own in the part program.
bool holds_control_character(std::string_view line) {
  return std::any_of(line.begin(), line.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u < 0x20 && c != '\t') || u == 0x7f;
  });
}

std::string cleaned(std::string_view line) {
  std::string text(line);
  for (char& c : text) {
    const auto u = static_cast<unsigned char>(c);
    if ((u < 0x20 && c != '\t') || u == 0x7f) c = ' ';
  }
  return text;
}

void report(Session& session, const MclFileState& file, std::string_view what) {
  text_window_write(session, "***error*** MCL line " + std::to_string(file.line_number) + ": " +
                                 std::string(what) + ", written as a comment");
}

// "(" and ")" become blanks, so that DP(10,100,50,0) reads as DP 10 100 50 0.
std::string without_parentheses(std::string_view text) {
  std::string out(text);
  std::replace(out.begin(), out.end(), '(', ' ');
  std::replace(out.begin(), out.end(), ')', ' ');
  return out;
}

bool read_point(std::string_view line, std::size_t column, MclPoint& point) {
  const std::string text = without_parentheses(line.substr(std::min(column - 1, line.size())));
  MclPoint p{};
  if (parse_free_form(text, p[0], p[1], p[2], p[3]) != ReadStatus::ok) return false;
  if (!std::all_of(p.begin(), p.end(), [](double v) { return std::isfinite(v); })) return false;
  point = p;
  return true;
}

// The positions (BEGIN) or steps (DP) in machine units.
struct Move {
  double x, y, z, u;
};

bool fits_words(const Move& m) {
  return fits_word(kRotationFormat, m.x) && fits_word(kAxisFormat, m.y) &&
         fits_word(kAxisFormat, m.z) && fits_word(kAxisFormat, m.u);
}

std::string point_line(double feed, const Move& m) {
  std::string line = "  F " + real_text(kFeedFormat, feed);
  line += " X " + real_text(kRotationFormat, m.x);
  line += " Y " + real_text(kAxisFormat, m.y);
  line += " Z " + real_text(kAxisFormat, m.z);
  line += " U " + real_text(kAxisFormat, m.u);
  return line;
}

// PA DIAMETER and PA FIB_PAYOUT: the value from `column` on, in millimetres.
// A value that does not fit a word leaves no value: the steps after it have
// no feed until a record sets one again.
void read_pa_value(Session& session, const MclCommandState& command, const MclFileState& file,
                   std::string_view line, std::size_t column, double& value, bool& set,
                   std::string_view field) {
  value = 1.0;
  if (parse_free_form(line.substr(std::min(column - 1, line.size())), value) != ReadStatus::ok) {
    value = 1.0;
    text_window_write(session, "***error*** reading " + std::string(field));
  }
  value *= command.length_factor;
  set = fits_word(value);
  if (!set) {
    text_window_write(session, "***error*** MCL line " + std::to_string(file.line_number) + ": " +
                                   std::string(field) + " does not fit a word, not set");
  }
}

MclRecordResult begin_record(Session& session, MclCommandState& command, MclFileState& file,
                             std::string_view line, std::string& out) {
  MclPoint p{};
  if (!read_point(line, 6, p)) {
    report(session, file, "BEGIN values cannot be read");
    add_line(out, ";" + std::string(line));
    return MclRecordResult::converted;
  }
  const double l = command.length_factor;
  const Move start{p[0], l * p[1], l * p[2], p[3]};
  if (!fits_words(start)) {
    report(session, file, "BEGIN values do not fit the words of the part program");
    add_line(out, ";" + std::string(line));
    return MclRecordResult::converted;
  }
  command.points[0] = p;
  command.point_count = 1;
  add_line(out, "G90 ; start position");
  add_line(out, point_line(file.last_feed, start));
  add_line(out, "M00 ; pause");
  add_line(out, "G01 G641 ADIS=50 G91 G94");
  return MclRecordResult::converted;
}

MclRecordResult dp_record(Session& session, MclCommandState& command, MclFileState& file,
                          std::string_view line, std::string& out) {
  MclPoint p{};
  if (!read_point(line, 3, p)) {
    report(session, file, "DP values cannot be read");
    add_line(out, ";" + std::string(line));
    return MclRecordResult::converted;
  }
  if (command.point_count < 1) {
    report(session, file, "DP before the first BEGIN has no previous point");
    add_line(out, ";" + std::string(line));
    return MclRecordResult::converted;
  }
  if (!command.diameter_set || !command.payout_speed_set) {
    report(session, file, "DP without a DIAMETER and FIB_PAYOUT set by PA records has no feed");
    add_line(out, ";" + std::string(line));
    return MclRecordResult::converted;
  }
  if (command.point_count >= kMclPointCapacity) {
    text_window_write(session, "***error*** MCL line " + std::to_string(file.line_number) +
                                   ": more than 4999 DP points after BEGIN, conversion stopped");
    return MclRecordResult::stop;
  }
  const MclPoint& previous = command.points[static_cast<std::size_t>(command.point_count - 1)];
  const double l = command.length_factor;
  const Move m{p[0], l * (p[1] - previous[1]), l * (p[2] - previous[2]), p[3] - previous[3]};
  // A refused step leaves the table as it was: the next step runs from the
  // last point the part program reached.
  if (!fits_words(m)) {
    report(session, file, "DP step does not fit the words of the part program");
    add_line(out, ";" + std::string(line));
    return MclRecordResult::converted;
  }
  // The words fit, so the squares below stay finite.
  const double arc = (command.diameter / 2) * m.x / kDegreesPerRadian;
  const double path = std::sqrt(arc * arc + m.y * m.y);
  const double speed = command.payout_speed * 60 * file.speed_factor;
  double feed = file.last_feed;
  if (path > 0 && speed > 0 && std::isfinite(speed)) {
    feed = std::sqrt(m.x * m.x + m.y * m.y + m.z * m.z + m.u * m.u) / (path / speed);
    if (!fits_word(kFeedFormat, feed)) {
      report(session, file, "DP feed does not fit its word");
      add_line(out, ";" + std::string(line));
      return MclRecordResult::converted;
    }
    if (feed_written_as_zero(feed)) {
      text_window_write(session, "***warning*** MCL line " + std::to_string(file.line_number) +
                                     ": DP feed rounds to 0, written as F 1.");
      feed = kSmallestFeed;
    }
  } else {
    // No fibre travel, a payout speed or SPD of 0 (or below) leaves no feed
    // to work out: the move keeps the feed of the one before.
    text_window_write(session, "***warning*** MCL line " + std::to_string(file.line_number) +
                                   ": no fibre travel or payout speed, the previous feed is kept");
  }
  command.points[static_cast<std::size_t>(command.point_count)] = p;
  ++command.point_count;
  file.last_feed = feed;
  add_line(out, point_line(file.last_feed, m));
  return MclRecordResult::converted;
}

MclRecordResult cc_record(Session& session, MclFileState& file, std::string_view line,
                          std::string& out) {
  int first = 0;
  int circuits = 0;
  if (parse_free_form(line.substr(std::min<std::size_t>(2, line.size())), first, circuits) !=
      ReadStatus::ok) {
    report(session, file, "CC values cannot be read");
    add_line(out, ";" + std::string(line));
    return MclRecordResult::converted;
  }
  add_line(out, "R4 = 1 ; init circuit counter");
  add_line(out, "R5 = " + format_int("(I0)", circuits).value_or("0") + " ; number of circuits");
  add_line(out, "WHILE R4 <= R5");
  return MclRecordResult::converted;
}

}  // namespace

MclRecordResult convert_mcl_record(Session& session, MclCommandState& command, MclFileState& file,
                                   std::string_view raw, std::string& out) {
  std::string_view line = raw.substr(0, std::min(raw.size(), kLineCapacity));
  const std::size_t last = line.find_last_not_of(' ');
  if (last == std::string_view::npos) return MclRecordResult::converted;
  line = line.substr(0, last + 1);
  if (holds_control_character(line)) {
    report(session, file, "control character in the line");
    add_line(out, ";" + cleaned(line));
    return MclRecordResult::converted;
  }
  const auto is = [line](std::string_view keyword) { return line.starts_with(keyword); };

  if (is("MESSAGE")) {
    add_line(out, "MSG(\"" + std::string(line.substr(7)) + "\")");
  } else if (is("TAG")) {
    add_line(out, ";" + std::string(line));
  } else if (is("STOP")) {
    add_line(out, "M00 ; STOP");
  } else if (is("PA")) {
    if (is("PA DIAMETER")) {
      read_pa_value(session, command, file, line, 12, command.diameter, command.diameter_set,
                    "DIAMETER");
    }
    if (is("PA FIB_PAYOUT")) {
      read_pa_value(session, command, file, line, 14, command.payout_speed,
                    command.payout_speed_set, "FIB_PAYOUT speed");
    }
    add_line(out, ";" + std::string(line));
  } else if (is("SPD")) {
    double percent = 100;
    if (parse_free_form(line.substr(3), percent) != ReadStatus::ok) percent = 100;
    if (!fits_word("(F0.3)", percent / 100)) {
      report(session, file, "SPD percentage does not fit the R200 word");
      add_line(out, ";" + std::string(line));
      return MclRecordResult::converted;
    }
    file.speed_factor = percent / 100;
    add_line(out, ";R200=" + real_text("(F0.3)", file.speed_factor) + " ; " + std::string(line));
  } else if (is("BEGIN")) {
    return begin_record(session, command, file, line, out);
  } else if (is("DP")) {
    return dp_record(session, command, file, line, out);
  } else if (is("CC")) {
    return cc_record(session, file, line, out);
  } else if (is("EOC")) {
    add_line(out, "  MSG(\"Completed Circuits = \" <<R4 <<\" \" <<\"Total Circuits =\" <<R5)");
    add_line(out, "  R4 = R4+1 ; update circuit counter");
    add_line(out, "ENDWHILE");
    add_line(out, " ");
  } else {
    add_line(out, ";" + std::string(line));
  }
  return MclRecordResult::converted;
}

std::string mpf_header(std::string_view base) {
  std::string out;
  add_line(out, ";%_N_" + std::string(base) + "_MPF");
  add_line(out, ";$PATH=/_N_MPF_DIR");
  add_line(out, ";WYNDRA MCL CONVERTER V1.01");
  add_line(out, "G01 G64 G90 G94 F500.");
  return out;
}

std::string mpf_trailer() {
  std::string out;
  add_line(out, " ");
  add_line(out, "MSG(\"WINDING FINISHED\")");
  add_line(out, "M00");
  add_line(out, "M30");
  return out;
}

}  // namespace wyndra
