// The end of each payout file of a run.

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "base/fatal_stop.h"
#include "base/file_save.h"
#include "base/rounding.h"
#include "base/session.h"
#include "base/text_output.h"
#include "base/warnings.h"
#include "payout/payout_types.h"
#include "post/config/sm_text.h"
#include "post/graphs/velocity_graph.h"
#include "post/run/axis_grid.h"
#include "post/run/run_stages.h"
#include "post/run/run_stretches.h"
#include "post/templates/block_emission.h"

namespace wyndra {
namespace {

// Stretches of runs an item's main program may call: two lines each.
constexpr std::size_t kMaxRunStretches = 100'000;

// The axis values at the item's start: where its sub program's runs go from.
const AxisArray& run_entry(const PostRunState& run) {
  return run.payout_type == kIncrementsPayoutType ? run.item_entry_values : run.axis_start_values;
}

// What one run of the item's sub program moves each axis: what the first
// one moved (the earlier item's, for an item naming its payout again).
void take_run_motion(PostRunState& run) {
  ControlItem& item = run.items.back();
  if (item.repeated != 0) return;
  const AxisArray& entry = run_entry(run);
  for (std::size_t j = 0; j < item.run_motion.size(); ++j)
    item.run_motion[j] = run.last_output_values[j] - entry[j];
  // Ready-made moves demand what they move.
  if (run.payout_type == kIncrementsPayoutType) item.exact_run_motion = item.run_motion;
}

// Why the start-position block cannot make up between runs.
std::string_view why_uncorrected(BlockCorrection correction) {
  switch (correction) {
    case BlockCorrection::writes_nothing:
      return "the template writes no start-position block to correct them";
    case BlockCorrection::calls_nothing:
      return "the start-position block has no sub-program call to correct them between";
    default:
      return "the start-position block has no incremental start move to correct them";
  }
}

// Where the start-position block cannot make up between runs, they are
// called as the template asks, and the text window says, by the item, its
// payout and the axis's label, how many steps each axis that passes half a
// step ends off its exact demand, and why.
void say_uncorrected_drift(Session& session, long long runs, const RunMotion& motion,
                           BlockCorrection correction) {
  const PostRunState& run = session.post.run;
  const StretchAxes off = uncorrected_drift(runs, motion);
  for (int n = 1; n <= kAxisCount; ++n) {
    const std::size_t j = static_cast<std::size_t>(kAxisMap[static_cast<std::size_t>(n - 1)] - 1);
    if (!drifted_past_half_step(off[j])) continue;
    text_window_write(
        session,
        "Item " + std::to_string(run.pay_item_index) + ": " + std::to_string(runs) + " runs of " +
            run.items.back().payout_file_name + " leave axis " +
            std::string(trim_blanks(session.post.sm.axis_labels[static_cast<std::size_t>(n - 1)])) +
            " " + std::to_string(round_half_away(off[j])) + " output steps off their exact sum; " +
            std::string(why_uncorrected(correction)));
  }
}

// How the main program calls the item's runs: in stretches where the runs
// on the grid would drift off their exact demand, once where none does, or
// where the start-position block cannot make up between them. Empty, after a message, where the
// stretches would be too many. The last item's last correction brings the program's end within half
// a step; before another item the start move to it does.
bool plan_calls(Session& session, bool more_items, std::vector<RunStretch>& stretches) {
  const PostRunState& run = session.post.run;
  const ControlItem& item = run.items.back();
  const long long runs = std::max(0, run.no_passes);
  stretches = {RunStretch{runs, {}}};
  if (runs == 0 || run.payout_type == kIncrementsPayoutType) return true;
  RunMotion motion;
  motion.grid_motion = item.run_motion;
  motion.exact_motion = item.exact_run_motion;
  motion.resolution = session.post.sm.axis_resolutions;
  for (std::size_t j = 0; j < motion.start_offset.size(); ++j)
    motion.start_offset[j] = run.axis_start_values[j] - run.exact_start_values[j];
  const BlockCorrection correction = block_correction(session, 3);
  if (correction != BlockCorrection::corrects) {
    say_uncorrected_drift(session, runs, motion, correction);
    return true;
  }
  stretches = plan_run_stretches(runs, motion, kMaxRunStretches);
  if (more_items && !stretches.empty()) stretches.back().correction = {};
  if (!stretches.empty()) return true;
  show_error_text(session, "Item " + std::to_string(run.pay_item_index) + ": " +
                               std::to_string(runs) + " runs of " + item.payout_file_name +
                               " need more than " + std::to_string(kMaxRunStretches) +
                               " corrections of their rounding to the output grid; no NC "
                               "program written");
  return false;
}

// The start-position block calls the runs in stretches: after each stretch
// that leaves an axis more than half a step off its demand, the block's
// incremental start move brings it back.
void write_stretches(Session& session, const std::vector<RunStretch>& stretches) {
  PostRunState& run = session.post.run;
  const ControlItem& item = run.items.back();
  const AxisArray& resolution = session.post.sm.axis_resolutions;
  const int passes = run.no_passes;
  const AxisArray start = run.axis_start_values;
  AxisArray at = start;
  for (std::size_t i = 0; i < stretches.size(); ++i) {
    const RunStretch& stretch = stretches[i];
    run.no_passes = static_cast<int>(stretch.runs);
    SM_PRGLIN_part(session, 3, i == 0 ? BlockPart::to_call : BlockPart::call);
    if (stretch.correction == AxisArray{}) continue;
    for (std::size_t j = 0; j < at.size(); ++j)
      at[j] = value_on_grid(
          at[j] + static_cast<double>(stretch.runs) * item.run_motion[j] + stretch.correction[j],
          resolution[j]);
    run.start_move = stretch.correction;
    run.axis_start_values = run.axis_values = run.last_output_values = at;
    SM_PRGLIN_part(session, 3, BlockPart::start_moves);
  }
  run.no_passes = passes;
  run.axis_start_values = start;
  SM_PRGLIN_part(session, 3, BlockPart::after_call);
}

void write_start_position(Session& session, const std::vector<RunStretch>& stretches) {
  PostRunState& run = session.post.run;
  SmValues& sm = session.post.sm;
  FeedState& feed = session.post.feed;
  if (run.payout_type == kIncrementsPayoutType) {
    const auto present = sm.axis_present;
    sm.axis_present = {};
    SM_PRGLIN(session, 3);
    sm.axis_present = present;
    return;
  }
  const AxisArray values = run.axis_values;
  const AxisArray before = run.last_output_values;
  const AxisArray start_move = run.start_move;
  const AxisArray increments = feed.axis_increments;
  const double nc_feed = feed.nc_feed;
  const double time = feed.winding_time;
  run.axis_values = run.axis_start_values;
  run.last_output_values = run.axis_start_values;
  feed.axis_increments = {};
  feed.nc_feed = sm.feed_default_start;
  feed.winding_time = run.start_winding_time;
  run.point_index = 1;  // the start position is the file's first point
  if (stretches.size() == 1 && stretches[0].correction == AxisArray{})
    SM_PRGLIN(session, 3);
  else
    write_stretches(session, stretches);
  run.point_index = 0;
  run.axis_values = values;
  run.last_output_values = before;
  run.start_move = start_move;
  feed.axis_increments = increments;
  feed.nc_feed = nc_feed;
  feed.winding_time = time;
}

// Where the item leaves the machine: its sub program runs as often as the
// main program calls it, each run moving every axis on by what the first
// one moved, and the corrections between the stretches with them, so that
// the next item's start is reached from there.
void wind_on_over_runs(Session& session, const std::vector<RunStretch>& stretches) {
  PostRunState& run = session.post.run;
  const ControlItem& item = run.items.back();
  const AxisArray& entry = run_entry(run);
  const double runs = std::max(0, run.no_passes);
  AxisArray corrected{};
  for (const RunStretch& stretch : stretches)
    for (std::size_t j = 0; j < corrected.size(); ++j) corrected[j] += stretch.correction[j];
  const AxisArray& resolution = session.post.sm.axis_resolutions;
  for (std::size_t j = 0; j < item.run_motion.size(); ++j)
    run.last_output_values[j] =
        value_on_grid(entry[j] + runs * item.run_motion[j] + corrected[j], resolution[j]);
  const double turned = runs * item.run_motion[0];
  if (turned != 0) run.mandrel_sense = turned > 0 ? 1 : -1;
}

}  // namespace

int write_sub_program_file(Session& session, std::string_view name) {
  PostRunState& run = session.post.run;
  if (!may_write_output(session, name)) return -1;
  if (static_cast<int>(run.output_file_list.size()) >= kMaxOutputFiles) {
    show_error_text(session, "Too many output files for one run");
    return -1;
  }
  FileSave* held = run.units.sub_program_save.get();
  if (!held) fatal_stop(session, "write_sub_program_file: no sub programs held");
  // The lines are in a save beside the program already: it takes the name.
  // A name that leads to another folder (a link) is made there, and the
  // lines are copied across.
  FileSave elsewhere(session);
  FileSave* out = held;
  if (!held->retarget(std::string(name))) {
    if (!elsewhere.open(std::string(name))) {
      file_warning_box(session, kMsgNcOpenError, name);
      return -1;
    }
    if (!held->append_to(elsewhere) && !elsewhere.failed())
      return scratch_section_failed(session, "lspf i/o err 005");
    out = &elsewhere;
  }
  if (run.units.sub_programs.lost_lines())
    return scratch_section_failed(session, "lspf i/o err 005");
  if (out->failed() || !out->commit()) {
    file_warning_box(session, kMsgNcWriteError, name);
    return -1;
  }
  run.output_file_list.emplace_back(name);
  return 0;
}

int end_payout_file(Session& session, bool more_items) {
  PostRunState& run = session.post.run;
  const SmValues& sm = session.post.sm;
  ControlItem& item = run.items.back();
  const double winding_time = session.post.feed.winding_time;
  if (run.payout_type != kIncrementsPayoutType) {
    if (run.control_file_run == 0) velocity_graph(session);
    run.total_no_passes += run.item_repeats * run.no_passes;
    run.total_winding_time += winding_time * run.no_passes * run.item_repeats;
    item.pass_winding_time = winding_time;
    item.winding_time = winding_time * run.no_passes * run.item_repeats;
    item.fibre_length = run.circuit_fibre_length * run.item_repeats;
    item.fibre_mass = run.file_fibre_mass * run.item_repeats;
    item.resin_mass = run.file_resin_mass * run.item_repeats;
  }
  // From here the passes count the runs of the sub program the main program
  // calls: every pass of the item, unless a run winds several, written out.
  run.no_passes = run.no_passes * run.item_repeats / item.passes_per_run;
  take_run_motion(run);
  std::vector<RunStretch> stretches;
  if (!plan_calls(session, more_items, stretches)) return -1;
  write_start_position(session, stretches);
  if (nc_output_stopped(session)) return -1;
  wind_on_over_runs(session, stretches);
  run.sum_mandrel *= run.no_passes;

  const int mode = sm.mpf_first_in_nc;
  if ((mode == 3 || mode == 4) && item.repeated == 0) {
    const std::string name = std::string(trim_blanks(sm.spf_file_name_prefix)) +
                             std::string(trim_blanks(run.spf_name)) + "." + sm.spf_file_ext;
    if (write_sub_program_file(session, std::string(trim_right(name))) < 0) return -1;
  }
  if (more_items) {
    if ((mode == 3 || mode == 4) && item.repeated == 0 && !start_sub_program_save(session))
      return -1;
    run.spf_start_line = run.spf_line;
    return 0;
  }
  if (mode != 3 && mode != 4 && !run.units.sub_programs.rewind())
    return scratch_section_failed(session, "lspf i/o err 004");
  return 0;
}

}  // namespace wyndra
