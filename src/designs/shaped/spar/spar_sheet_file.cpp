#include "designs/shaped/spar/spar_sheet_file.h"

#include <array>
#include <string>
#include <vector>

#include "base/session.h"
#include "base/text_output.h"
#include "base/warnings.h"
#include "designs/axisymmetric/framework/par_files.h"
#include "designs/shaped/spar/spar_dialogs.h"
#include "mandrel/list_reader.h"
#include "platform/text_encoding.h"

namespace wyndra {
namespace {

namespace id = spar_id;

constexpr int kMsgBlankLine = 208;  // "Error reading parametric file line xxxx"
constexpr std::size_t kLongestLine = 80;
constexpr std::size_t kLongestField = 79;
constexpr std::size_t kModeColumns = 20;

// The control of each record after the tag (records 2 to 23).
constexpr std::array<int, 22> kRecords{
    id::start_x,        id::finish_x,          id::min_arc,
    id::end_plane_1,    id::extra_dwell_1,     id::end_plane_2,
    id::extra_dwell_2,  id::band_width,        id::end_turning_length,
    id::wind_angle,     id::dxf_name,          id::payout_clearance,
    id::clearance_mode, id::friction,          id::rotation_plus,
    id::dome_length,    id::dome_sections,     id::shaft_radius,
    id::shaft_length,   id::dwell_hold_radius, id::speed_override,
    id::boss_rotation};

std::string_view without_trailing_blanks(std::string_view text) {
  const std::size_t last = text.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

// The list entry whose text starts with the digit, -1 when none does.
int entry_of_digit(const platform::Control& list, char digit) {
  for (std::size_t i = 0; i < list.items.size(); ++i)
    if (!list.items[i].empty() && list.items[i][0] == digit) return static_cast<int>(i);
  return -1;
}

// The first token of a line, up to a blank or a comma.
std::string_view first_token(std::string_view line) {
  const std::size_t first = line.find_first_not_of(' ');
  const std::string_view token =
      first == std::string_view::npos ? std::string_view() : line.substr(first);
  return token.substr(0, token.find_first_of(" ,"));
}

// The name a refusal gives the field of a record the sheet reads as a whole
// number, where the record holds none; empty when it reads (or the record
// is text).
std::string_view unreadable_field(int control, std::string_view line) {
  int value = 0;
  if (control == id::clearance_mode && !spar_clearance_mode_readable(line))
    return "Payout Clearance Mode";
  if (control == id::rotation_plus && !parse_list_integer(first_token(line), value))
    return "Mandrel rotation in + direction";
  return {};
}

void put_line(platform::Dialog& d, int control, std::string_view line) {
  if (control == id::clearance_mode) {
    const int mode = spar_clearance_mode_of(line);
    d.set_selection(control, entry_of_digit(d.at(control), mode == 2   ? '2'
                                                           : mode == 6 ? '6'
                                                                       : '0'));
  } else if (control == id::rotation_plus) {
    int value = 0;
    const bool read = parse_list_integer(first_token(line), value);
    d.set_checked(control, !(read && value == -1));
  } else {
    d.set_text(control, platform::latin1_to_utf8(without_trailing_blanks(line)));
  }
}

}  // namespace

bool spar_clearance_mode_readable(std::string_view line) {
  line = line.substr(0, kModeColumns);
  std::size_t i = 0;
  while (i < line.size() && (line[i] == ' ' || line[i] == ',')) ++i;
  if (i < line.size() && (line[i] == '+' || line[i] == '-')) ++i;
  const std::size_t digits = i;
  for (; i < line.size() && line[i] != ' ' && line[i] != ','; ++i)
    if (line[i] < '0' || line[i] > '9') return false;
  return i > digits;
}

int spar_clearance_mode_of(std::string_view line) {
  line = line.substr(0, kModeColumns);
  std::size_t i = 0;
  while (i < line.size() && (line[i] == ' ' || line[i] == ',')) ++i;
  int sign = 1;
  if (i < line.size() && (line[i] == '+' || line[i] == '-')) sign = line[i++] == '-' ? -1 : 1;
  long long value = 0;
  for (; i < line.size() && line[i] != ' ' && line[i] != ','; ++i) {
    if (line[i] < '0' || line[i] > '9') return 0;
    value = std::min(value * 10 + (line[i] - '0'), 1000000000LL);
  }
  return static_cast<int>(sign * value);
}

void read_spar_sheet(Session& session, platform::Dialog& d, std::string_view tag) {
  const std::array<std::string_view, 1> tags{tag};
  std::string name;
  int name_length = 0;
  int status = 0;
  int index = 0;
  RecordReader channel;
  open_par_file(session, kNoQuestion, tags, name, name_length, channel, status, index);
  if (status != 0 || index == 0) return;
  // The records up to the end of the file or a blank line. A value there
  // that the sheet cannot read as its field refuses the file by its record
  // and field, the sheet left as it stood; a file that ends early (an
  // older one) fills the fields it holds.
  std::vector<std::string> lines;
  int blank_record = 0;
  for (std::size_t r = 0; r < kRecords.size(); ++r) {
    std::string_view record;
    if (channel.read_record(record) != ReadStatus::ok) break;
    std::string_view line = record.substr(0, kLongestLine);
    while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const int number = static_cast<int>(r) + 2;
    if (line.find_first_not_of(' ') == std::string_view::npos) {
      blank_record = number;
      break;
    }
    const std::string_view field = unreadable_field(kRecords[r], line);
    if (!field.empty()) {
      channel.close();
      ParReadFault fault;
      fault.record = number;
      fault.name = std::string(field);
      fault.kind = ParValueFault::not_a_whole_number;
      report_par_read_fault(session, name, fault);
      return;
    }
    lines.emplace_back(line);
  }
  channel.close();
  for (std::size_t r = 0; r < lines.size(); ++r) put_line(d, kRecords[r], lines[r]);
  if (blank_record != 0) {
    warning_box_by_number(session, kMsgBlankLine);
    text_window_write(session, "Line No " + int_to_text(blank_record));
  }
}

bool save_spar_sheet(Session& session, const platform::Dialog& d, std::string_view tag) {
  std::string& design = session.program.design_file_name;
  std::string name = design;
  if (!choose_par_save_name(session, name)) return false;
  design = name;
  ParWriter out(session);
  if (!out.open(name)) {
    file_warning_box(session, kMsgParOpenError, name);
    return false;
  }
  out.tag(tag);
  for (const int control : kRecords) {
    if (control == id::clearance_mode) {
      const platform::Control& list = d.at(control);
      const bool chosen =
          list.selection >= 0 && static_cast<std::size_t>(list.selection) < list.items.size();
      const char digit = chosen && !list.items[static_cast<std::size_t>(list.selection)].empty()
                             ? list.items[static_cast<std::size_t>(list.selection)][0]
                             : ' ';
      // The entry's own number, so that the same entry reads back.
      out.text(digit == '2' || digit == '6' ? std::string(1, digit) : std::string("0"));
    } else if (control == id::rotation_plus) {
      out.text(d.checked(control) ? "+1" : "-1");
    } else {
      out.text(platform::utf8_to_latin1(d.text(control)).substr(0, kLongestField));
    }
  }
  if (!out.commit()) {
    file_warning_box(session, kMsgParWriteError, name);
    return false;
  }
  return true;
}

}  // namespace wyndra
