// A payout increments file (type 40): moves ready made, one record each.

#include <string>

#include "base/catalogue.h"
#include "base/free_form.h"
#include "base/record_reader.h"
#include "base/session.h"
#include "base/text_output.h"
#include "base/warnings.h"
#include "post/run/axis_grid.h"
#include "post/run/run_stages.h"
#include "post/templates/block_emission.h"
#include "post/templates/template_expansion.h"

namespace wyndra {

int process_increments(Session& session, RecordReader& pay) {
  PostRunState& run = session.post.run;
  FeedState& feed = session.post.feed;
  if (run.items.back().repeated == 1) return 0;
  const double feed_before = feed.nc_feed;
  const int count = run.point_count;
  // Written out, the cycles make one sub program: it starts in the first
  // cycle and ends in the last.
  const bool written_out = session.post.sm.expand_nc_loops == 1;
  const bool opens = !written_out || run.cycle == 1;
  const bool closes = !written_out || run.cycle >= run.items.back().passes_per_run;
  freeze_template_lookup(session);
  // Without a count the file is read to its end: one record is read ahead,
  // so that the last one is known and ends the sub program.
  std::string_view record;
  ReadStatus read = count == 0 ? ReadStatus::end_of_file : pay.read_record(record);
  int status = 0;
  for (int k = 1; count < 0 || k <= count; ++k) {
    if (read == ReadStatus::end_of_file && count < 0) break;
    run.point_index = k;
    int item = 0;
    double move_feed = 0;
    AxisArray d{};
    if (read != ReadStatus::ok || parse_free_form(record, item, move_feed, d[0], d[1], d[2], d[3],
                                                  d[4], d[5]) != ReadStatus::ok) {
      show_error_text(session, fill_xxx_int(get_message_utf8(session, 57), "(I10)",
                                            static_cast<int>(pay.record_number())));
      status = -1;
      break;
    }
    bool last = k == count;
    if (count < 0) {
      read = pay.read_record(record);
      last = read == ReadStatus::end_of_file;
    } else if (!last) {
      read = pay.read_record(record);
    }
    feed.nc_feed = move_feed;
    feed.axis_increments = d;
    if (k == 1 && opens) {
      SM_PRGLIN(session, 4);
      if (last && closes) {
        feed.axis_increments = {};
        SM_PRGLIN(session, 2);
      }
    } else {
      SM_PRGLIN(session, last && closes ? 2 : 1);
    }
    if (nc_output_stopped(session)) {
      status = -1;
      break;
    }
    // The machine moves by what the line writes: each increment on its axis's
    // grid, or nothing where the line leaves the axis out.
    const SmValues& sm = session.post.sm;
    for (int n = 1; n <= kAxisCount; ++n) {
      const std::size_t i = static_cast<std::size_t>(kAxisMap[static_cast<std::size_t>(n - 1)] - 1);
      const bool shown = sm.axis_present[i] != 0 && (n != 2 || run.required_axes[4] != 0);
      if (shown &&
          move_written(d[i], sm.axis_null_increments_ok[static_cast<std::size_t>(n - 1)] != 0))
        run.last_output_values[i] += value_on_grid(d[i], sm.axis_resolutions[i]);
    }
  }
  run.point_index = 0;
  thaw_template_lookup(session);
  feed.nc_feed = feed_before;
  return status;
}

}  // namespace wyndra
