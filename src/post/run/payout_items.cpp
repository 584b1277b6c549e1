// The items of a run: control-file lines, program numbers and names.

#include <algorithm>
#include <string>

#include "base/edit_format.h"
#include "base/fatal_stop.h"
#include "base/folder_paths.h"
#include "base/free_form.h"
#include "base/named_file_warnings.h"
#include "base/record_reader.h"
#include "base/rounding.h"
#include "base/session.h"
#include "base/text_output.h"
#include "base/value_dialog.h"
#include "base/warnings.h"
#include "post/config/sm_text.h"
#include "post/run/run_stages.h"

namespace wyndra {
namespace {

// Highest answer the dialog accepts. The sub programs count up from the main number, so 9500 still
// leaves 499 four-digit numbers above it.
constexpr int kMaxProgramNumber = 9500;

// Always returns -1, so a caller can warn and refuse in one return statement.
int refuse_item(Session& session) {
  named_file_warning(session, 56,
                     session.program.control_file_name);  // "Error opening/reading .ctl data"
  return -1;
}

// The main program number: asked until it lies in 1..9500; Cancel with no
// valid number ends the run instead of asking forever.
int choose_program_numbers(Session& session) {
  PostRunState& run = session.post.run;
  const SmValues& sm = session.post.sm;
  int number = std::max(sm.default_mpf_number, 0);
  if (sm.ask_mpf_number == 1) {
    for (;;) {
      double value = number;
      int status = 0;
      ask_value(session, 1, 506, 0, 1, value, status, 0);  // "Enter NC Main Program Number >"
      // Rounded before the range test: 0.5 counts as 1 and 9500.4 as 9500, while 9500.5 is asked
      // again.
      const long long answer = round_half_away(value);
      if (answer >= 1 && answer <= kMaxProgramNumber) {
        number = static_cast<int>(answer);
        break;
      }
      warning_beep(session);
      // The status is looked at only once the number has failed the range test, so a valid number
      // stands even when the status is negative.
      if (status < 0) return -1;
    }
  }
  run.mpf_number = number;
  // The first sub program takes the number after the main program: 100 gives 101.
  run.spf_counter = number + 1;
  return 0;
}

// Pads with zeros, so 7 becomes "0007"; asterisks stand in when the number cannot be formatted.
std::string four_digits(int number) {
  return format_int("(I4.4)", number).value_or("****");
}

}  // namespace

// Returns 0 with the item appended to run.items, or -1 with the list unchanged, though the item
// index has already moved on. In a control file an item is a repeat count, a name and, in batch
// mode, a feed and a feed mode, each on its own record.
int take_next_item(Session& session, RecordReader& control) {
  PostRunState& run = session.post.run;
  const SmValues& sm = session.post.sm;
  ++run.pay_item_index;
  session.post.feed.pay_item_index = run.pay_item_index;
  if (static_cast<int>(run.items.size()) >= kMaxPayoutItems)
    fatal_stop(session, "take_next_item: more items than the run holds");
  ControlItem item;
  item.spf_start_line = run.spf_line;
  if (run.control_file_run == 0) {
    run.item_repeats = 1;
    item.payout_file_name = session.program.input_name;
  } else {
    if (run.spctl == 1) run.batch = 1;
    std::string_view record;
    int repeats = 0;
    if (control.read_record(record) != ReadStatus::ok ||
        parse_free_form(record, repeats) != ReadStatus::ok)
      return refuse_item(session);
    if (control.read_record(record) != ReadStatus::ok) return refuse_item(session);
    std::string_view name = record.substr(0, std::min<std::size_t>(record.size(), 30));
    // The explicit length 2 keeps the NUL in the set; a plain literal would end before it.
    const auto last = name.find_last_not_of(std::string_view(" \0", 2));
    name = last == std::string_view::npos ? std::string_view{} : name.substr(0, last + 1);
    name = trim_blanks(name);
    // Copied now because the view points into the record, which the batch reads below replace.
    item.payout_file_name = std::string(name);
    run.item_repeats = repeats;
    if (run.batch == 1) {
      if (control.read_record(record) != ReadStatus::ok ||
          parse_free_form(record, item.wind_feed) != ReadStatus::ok ||
          control.read_record(record) != ReadStatus::ok ||
          parse_free_form(record, item.feed_mode) != ReadStatus::ok)
        return refuse_item(session);
    }
    // Five characters at least, so that a name is left when the last four are cut off for the sub
    // program.
    if (item.payout_file_name.size() <= 4) return refuse_item(session);
    if (!is_bare_name(item.payout_file_name)) {
      text_window_write(session, "Payout file name is not a bare name: " + item.payout_file_name);
      return refuse_item(session);
    }
  }

  if (run.pay_item_index == 1) {
    if (choose_program_numbers(session) < 0) return -1;
  }
  // Items naming a payout file already listed call that item's sub program,
  // under the name it was written with; the names are compared ignoring
  // case, as the file is opened.
  std::string_view spf_source = item.payout_file_name;
  for (const ControlItem& earlier : run.items) {
    if (!same_file_name(earlier.payout_file_name, item.payout_file_name)) continue;
    item.repeated = 1;
    spf_source = earlier.payout_file_name;
    item.spf_number = earlier.spf_number;
    item.spf_start_line = earlier.spf_start_line;
    // One pass's time: the item's own passes and repeats multiply it.
    session.post.feed.winding_time = earlier.pass_winding_time;
    // PointLoop leaves a repeated item after its first point, so its motion is not worked out
    // again and has to come from the earlier item.
    item.run_motion = earlier.run_motion;
    item.exact_run_motion = earlier.exact_run_motion;
    item.passes_per_run = earlier.passes_per_run;
    run.circuit_fibre_length = earlier.fibre_length;
    break;
  }
  if (!item.repeated) {
    // Only new payout files use up a number: with main program 100, the files A, B, A, C get 101,
    // 102, 101, 103.
    if (run.pay_item_index > 1) ++run.spf_counter;
    item.spf_number = run.spf_counter;
  }
  run.spf_start_line = item.spf_start_line;
  session.program.payout_file_name = item.payout_file_name;

  if (sm.spf_named_as_payfile == 0) {
    run.mpf_name = four_digits(run.mpf_number);
    run.spf_name = four_digits(item.spf_number);
  } else {
    const std::string_view name = spf_source;
    run.spf_name = name.substr(0, name.size() >= 4 ? name.size() - 4 : 0);
  }
  // Appended before the points are processed, as PointLoop takes run.items.back() for the current
  // item and writes its motion there.
  run.items.push_back(item);

  console_write_msg(session, 222);  // "Processing file >"
  text_window_write(session, item.payout_file_name);
  console_msg_int(session, 223, "(I4)", 4, run.item_repeats);  // "No of layers is xxxx"
  return 0;
}

}  // namespace wyndra
