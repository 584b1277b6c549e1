// The header of each payout file of a run, read twice: once for the
// mandrel and the scan, then for the header variables before the points.

#include <cmath>
#include <string>

#include "base/catalogue.h"
#include "base/edit_format.h"
#include "base/fixed_fields.h"
#include "base/folder_paths.h"
#include "base/free_form.h"
#include "base/header_variables.h"
#include "base/named_file_warnings.h"
#include "base/record_reader.h"
#include "base/rounding.h"
#include "base/session.h"
#include "base/text_output.h"
#include "base/warnings.h"
#include "mandrel/mandrel_reader.h"
#include "payout/payout_stream.h"
#include "payout/payout_types.h"
#include "post/config/code_list.h"
#include "post/config/sm_text.h"
#include "post/run/run_stages.h"

namespace wyndra {
namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;

int header_error(Session& session, long line) {
  warning_box_by_number(session, 57);  // "Error reading payout file line number xxxxxxxxxx"
  text_window_write(session, fill_xxx_int("Error line xxx", "(I0)", static_cast<int>(line)));
  return -1;
}

bool open_payout(Session& session, RecordReader& pay) {
  const std::string& name = session.post.run.items.back().payout_file_name;
  const auto path = find_file_ignoring_case("", name);
  if (path && pay.open(*path)) return true;
  named_file_warning(session, 26, name);  // "Unable to open .PAY file"
  return false;
}

// Record 2: passes, elements per revolution, clearance, band width, angle.
bool read_parameters(Session& session, std::string_view record) {
  PostRunState& run = session.post.run;
  double clearance = 0;
  double angt = 0;
  float band = 0;
  int passes = 0;
  int elements = 0;
  if (parse_free_form(record, passes, elements, clearance, band, angt) != ReadStatus::ok)
    return false;
  run.no_passes = passes;
  session.mandrel.NOELEM = elements;
  run.clearance = clearance;
  session.payout.file.payout_clearance = clearance;
  run.band_width = band;
  run.angt = angt;
  session.payout.file.payout_angt = static_cast<float>(angt);
  session.payout.no_passes = passes;
  session.payout.band_width = band;
  return true;
}

int read_mandrel(Session& session, std::string_view line) {
  const auto last = line.find_last_not_of(std::string_view(" \0", 2));
  std::string_view name =
      last == std::string_view::npos ? std::string_view{} : line.substr(0, last + 1);
  name = trim_blanks(name.substr(0, std::min<std::size_t>(name.size(), 80)));
  if (name.empty() || !is_bare_name(name)) {
    warning_beep(session);
    warning_box_by_number(session, 53);  // "Invalid Mandrel File Name"
    return -1;
  }
  if (!find_file_ignoring_case("", name)) {
    warning_beep(session);
    named_file_warning(session, 54, name);  // "Mandrel File Not Found"
    return -1;
  }
  session.mandrel.mandrel_file_name = std::string(name);
  session.program.header_var_add_flag = 1;
  int ask = 0;
  int status = 0;
  read_mnd(session, 0, ask, status);
  if (status < 0) {
    named_file_warning(session, 59, name);  // "Error opening mandrel file"
    return -1;
  }
  return 0;
}

void set_axis_factors(Session& session) {
  PostRunState& run = session.post.run;
  const SmValues& sm = session.post.sm;
  for (int j = 0; j < kAxisCount; ++j) {
    const bool rotary = j == 0 || j == 4 || j == 5;
    run.axis_factors[static_cast<std::size_t>(j)] = sm.axis_present[static_cast<std::size_t>(j)] *
                                                    sm.axis_gearing[static_cast<std::size_t>(j)] *
                                                    (rotary ? kDegreesPerRadian : 1.0);
  }
  const auto over = [](double value, double factor) { return factor != 0 ? value / factor : 0.0; };
  run.rotary_offsets = {over(sm.axis_offsets[0], run.axis_factors[0]),
                        over(sm.axis_offsets[1], run.axis_factors[4]),
                        over(sm.axis_offsets[2], run.axis_factors[5])};
}

double header_real(Session& session, std::string_view key, bool& found) {
  int status = 0;
  double value = 0;
  get_reapay_var(session, key, status, value);
  found = status == 0;
  return found ? value : 0.0;
}

}  // namespace

int read_payout_header(Session& session) {
  PostRunState& run = session.post.run;
  RecordReader pay;
  run.return_flags = {0, 1, 1, 1, 1, 1};
  if (!open_payout(session, pay)) return -1;
  std::string_view record;
  if (pay.read_record(record) != ReadStatus::ok) return header_error(session, 1);
  const auto type = read_int_field(record, 2, 5);
  if (!type) return header_error(session, 1);
  run.payout_type = static_cast<int>(*type);
  session.payout.payout_type = run.payout_type;
  if (run.payout_type != 16) {
    for (int j = 0; j < kAxisCount; ++j) {
      const auto flag = read_int_field(record, 8 + 2 * j, 1);
      if (!flag) return header_error(session, 1);
      run.return_flags[static_cast<std::size_t>(j)] = static_cast<int>(*flag);
    }
  }
  if (pay.read_record(record) != ReadStatus::ok) return header_error(session, 2);
  const std::string mandrel_line(record);
  if (pay.read_record(record) != ReadStatus::ok || !read_parameters(session, record))
    return header_error(session, 3);
  session.program.reapay_count = 0;
  session.program.header_var_add_flag = 0;
  int status = 0;
  read_pay_vars(session, pay, status);
  int count = 0;
  if (status != 0 || pay.read_record(record) != ReadStatus::ok ||
      parse_free_form(record, count) != ReadStatus::ok)
    return header_error(session, pay.record_number());

  if (run.payout_type != kIncrementsPayoutType && read_mandrel(session, mandrel_line) < 0)
    return -1;
  PayScan scan;
  // The roll's sense and the rotation are those of the points as posted:
  // turned, where the mandrel turns them.
  const MandrelState& mandrel = session.mandrel;
  const Mat3* turn = mandrel.pay_transform_on == 1 ? &mandrel.pay_transform : nullptr;
  // A point that does not read ends the run: a shortened program is never finished.
  if (scan_pay_file(session, pay, count, run.payout_type, scan, turn) < 0) return -1;
  run.point_count = count;
  run.total_rotation = scan.total_rotation / kDegreesPerRadian;
  run.direction_flag = scan.direction_flag;
  // The roll's sense follows the way the mandrel turns. Turned for posting
  // (a tee wound at 45 degrees), the contact points may circle the machine's
  // axis quite otherwise than the mandrel turns: it turns each eye into the
  // machine's plane, or each fibre direction on the machines that turn that
  // into it.
  if (turn) {
    const int type = run.machine_type;
    const bool by_direction = type == 2 || type == 6 || type == 16;
    run.direction_flag = (by_direction ? scan.direction_turn : scan.eye_turn) <= 0 ? 1 : 0;
  }
  if (run.pay_item_index == 1) set_axis_factors(session);
  return 0;
}

int reopen_payout_file(Session& session, RecordReader& pay) {
  PostRunState& run = session.post.run;
  SmValues& sm = session.post.sm;
  if (!open_payout(session, pay)) return -1;
  std::string_view record;
  if (pay.read_record(record) != ReadStatus::ok || pay.read_record(record) != ReadStatus::ok ||
      pay.read_record(record) != ReadStatus::ok || !read_parameters(session, record))
    return header_error(session, pay.record_number());
  session.program.header_var_add_flag = 1;
  int status = 0;
  read_pay_vars(session, pay, status);
  if (status != 0) return header_error(session, pay.record_number());
  pay_var_set_int(session, 1, "$PAY-TYPE=xxx", "(i0)", run.payout_type);

  bool found = false;
  run.circuit_fibre_length = header_real(session, "TOT-FIB-LEN", found);
  const double mode = header_real(session, "FEED-DEFAULT-MODE", found);
  // A mode that is not a number is out of range like any other, not mode 0.
  if (found && std::isfinite(mode)) {
    const long long rounded = round_half_away(mode);
    if (rounded >= 0 && rounded <= 4) {
      session.payout.feed_default_mode = static_cast<int>(rounded);
      session.post.feed.feed_type = static_cast<int>(rounded);
    }
  }
  run.file_fibre_mass = header_real(session, "MASS-FIBRE", found);
  run.file_resin_mass = header_real(session, "MASS-RESIN", found);
  const double angle_offset = header_real(session, "PW-ANGLE-OFFSET", found);
  run.angle_offset = run.payout_type == 42 ? angle_offset / kDegreesPerRadian : 0.0;

  // The eye roll takes part unless the type or the file switches it off.
  double off = 0;
  bool off_given = lists_code(sm.ax2_type_off, run.payout_type);
  if (off_given) {
    off = 1;
  } else {
    off = header_real(session, "AX-2-OFF", off_given);
  }
  if (sm.axis_present[4] != 0) run.required_axes[4] = 1;
  if (off_given && round_half_away(off) == 1) run.required_axes[4] = 0;

  if (pay.read_record(record) != ReadStatus::ok) return header_error(session, pay.record_number());
  return 0;
}

}  // namespace wyndra
