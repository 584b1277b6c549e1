// The post-processor run: one payout file, or every payout file of a
// control file, into one NC program.

#include <algorithm>
#include <cstdlib>
#include <string>

#include "base/file_save.h"
#include "base/record_reader.h"
#include "base/session.h"
#include "base/text_output.h"
#include "base/warnings.h"
#include "payout/payout_stream.h"
#include "payout/payout_types.h"
#include "post/config/sm_text.h"
#include "post/machine_types.h"
#include "post/post_commands.h"
#include "post/run/run_stages.h"
#include "post/templates/block_emission.h"
#include "post/templates/template_expansion.h"

namespace wyndra {
namespace {

constexpr int kPostProcessorView = 5;

// Whatever way the run ends, its scratch sections go and the NC program is closed.
class RunScope {
 public:
  explicit RunScope(Session& session) : session_(session) {}
  RunScope(const RunScope&) = delete;
  RunScope& operator=(const RunScope&) = delete;
  ~RunScope() {
    PostRunState& run = session_.post.run;
    run.units.close_all();
    session_.post.kinematics.dump_file.reset();  // a table not finished is not saved
    for (auto& file : run.point_pairs.files) file.remove();
    run.velocity_spill.remove();
    run.velocity_spilled = 0;
    run.velocity_spilled_summary = {};
    thaw_template_lookup(session_);
  }

 private:
  Session& session_;
};

void start_run(Session& session, int machine_type, int batch) {
  PostState& post = session.post;
  post.run.units.close_all();
  post.run = PostRunState{};
  session.program.input_name.clear();
  session.program.control_file_name.clear();
  post.feed.velocity_scratch.close();
  PostRunState& run = post.run;
  const SmValues& sm = post.sm;
  run.machine_type = machine_type;
  run.batch = batch;
  run.spf_line = sm.line_no_start_spf;
  run.mpf_line = sm.line_no_start_mpf;
  std::copy(sm.counter_starts.begin(), sm.counter_starts.end(), run.counters.begin());
  run.eye_length = sm.payout_eye_default_len;
  post.feed.winding_time = 0;
  post.feed.pay_item_index = 1;
}

// Whether the item's passes (the control file's repeats times the payout's
// passes) fit an NC program: its pass counts are written in eight digits,
// and with the loops written out every pass is a copy of the item's blocks.
// Shows why not.
bool passes_fit_program(Session& session, bool expand) {
  const PostRunState& run = session.post.run;
  const long long passes = static_cast<long long>(run.item_repeats) * run.no_passes;
  const long long total = run.total_no_passes + passes;
  if (std::llabs(passes) > kMaxNcPasses || std::llabs(total) > kMaxNcPasses) {
    show_error_text(session, "Too many passes for one NC program: " + std::to_string(passes) +
                                 " (at most " + std::to_string(kMaxNcPasses) + ")");
    return false;
  }
  const long long blocks = std::max(1LL, passes) * std::max(1, run.point_count);
  if (expand && blocks > kMaxExpandedBlocks) {
    show_error_text(session, "NC loops too long to write out: " + std::to_string(blocks) +
                                 " blocks (at most " + std::to_string(kMaxExpandedBlocks) + ")");
    return false;
  }
  return true;
}

// A repeated item runs the sub program an earlier item wrote: where that one
// holds several passes written out, the item's passes must make whole runs
// of it. Shows why not.
bool passes_make_whole_runs(Session& session) {
  const PostRunState& run = session.post.run;
  const ControlItem& item = run.items.back();
  const long long passes = static_cast<long long>(run.item_repeats) * run.no_passes;
  if (item.passes_per_run <= 1 || passes % item.passes_per_run == 0) return true;
  show_error_text(session, "Item " + std::to_string(run.pay_item_index) + ": " +
                               std::to_string(passes) + " passes of " + item.payout_file_name +
                               " are no whole number of runs of its sub program, which holds " +
                               std::to_string(item.passes_per_run) +
                               " passes written out; no NC program written");
  return false;
}

int process_item(Session& session, bool more_items) {
  PostRunState& run = session.post.run;
  if (read_payout_header(session) < 0) return -1;
  ControlItem& item = run.items.back();
  const bool expand = session.post.sm.expand_nc_loops == 1 && item.repeated == 0;
  if (!passes_fit_program(session, expand) || !passes_make_whole_runs(session)) return -1;
  run.item_entry_values = run.last_output_values;
  // An item's start move is its own: one of ready-made moves has none, and
  // nothing of the item before it is written again.
  run.start_move = {};
  const int cycles = expand ? std::max(1, run.item_repeats * run.no_passes) : 1;
  if (expand) item.passes_per_run = cycles;
  for (run.cycle = 1; run.cycle <= cycles; ++run.cycle) {
    RecordReader pay;
    if (reopen_payout_file(session, pay) < 0) return -1;
    if (run.pay_item_index == 1 && run.cycle == 1 && set_up_run(session) < 0) return -1;
    start_payout_file(session);
    const int status = run.payout_type == kIncrementsPayoutType ? process_increments(session, pay)
                                                                : process_points(session, pay);
    if (status < 0) return -1;
  }
  run.cycle = cycles;
  return end_payout_file(session, more_items);
}

// The NC program of the run's items, and their sub programs.
int write_nc_program(Session& session, RecordReader& control) {
  const PostRunState& run = session.post.run;
  if (start_nc_output(session) < 0) return -1;
  for (int item = 1; item <= run.item_count; ++item) {
    if (take_next_item(session, control) < 0) return -1;
    if (process_item(session, item < run.item_count) < 0) return -1;
  }
  return assemble_nc_program(session);
}

}  // namespace

void start_payout_file(Session& session) {
  PostRunState& run = session.post.run;
  FeedState& feed = session.post.feed;
  AnnotationState& anr = session.payout.file.annotations;
  feed.axis_speed_percent[static_cast<std::size_t>(run.pay_item_index - 1)].fill(-1.0);
  anr.anr_run_length = 0;
  anr.anr06_flag = anr.anr08_flag = anr.anr10_flag = anr.anr12_flag = anr.anr13_flag = 0;
  run.hoop_count = 0;
  if (run.items.back().repeated == 0) feed.winding_time = 0;
  anr.feed_override = 1.0;
  run.previous_winding_time = 0;
  run.move_time = 0;
}

void postprocess_pay(Session& session, int machine_type, int batch, std::string& control_file_name,
                     int name_length, int) {
  start_run(session, machine_type, batch);
  RunScope scope(session);
  PostRunState& run = session.post.run;
  const SmValues& sm = session.post.sm;

  session.program.display_mode = kPostProcessorView;
  platform::Canvas& canvas = session.host.main_window().canvas();
  canvas.clear();
  canvas.invalidate();
  console_write_msg(session, 221);  // "Active winding machine setup >"
  text_window_write(session, trim_blanks(std::string_view(sm.machine_name).substr(0, 20)));
  console_write_msg(session, 361);  // "Machine data from file>"
  text_window_write(session, session.post.machine_file_path);

  run.required_axes = ipp_required_axes(session, machine_type);
  if (!machine_has_required_axes(sm.axis_present, machine_type)) {
    warning_box_by_number(session, 58);  // "Winding machine does not have required axes"
    return;
  }
  std::string given = control_file_name.substr(
      0, name_length > 0 ? static_cast<std::size_t>(name_length) : control_file_name.size());
  if (open_run_input(session, given) < 0) return;
  RecordReader control;
  if (run.control_file_run == 1 && open_control_file(session, control) < 0) return;
  session.post.sm.no_subs = run.item_count;
  // The sub programs and the program of a run stand together or not at all:
  // a run that ends early undoes the files it saved and lists none.
  SaveGroup outputs(session);
  if (write_nc_program(session, control) < 0) {
    run.output_file_list.clear();
    return;
  }
  outputs.keep();
  show_run_results(session);
}

}  // namespace wyndra
