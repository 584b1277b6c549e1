// What the user sees when a run has finished: the summary and the editor offer.

#include "base/question_dialog.h"
#include "base/session.h"
#include "base/text_editor.h"
#include "base/text_output.h"
#include "post/graphs/velocity_graph.h"
#include "post/run/run_stages.h"

namespace wyndra {

void show_run_results(Session& session) {
  PostRunState& run = session.post.run;
  PositionSummary summary;
  summary.eye_range = run.eye_range;
  summary.axis_range = run.axis_range;
  summary.total_time = run.total_winding_time;
  summary.fibre_length = run.total_fibre_length;
  summary.control_file_run = run.control_file_run;
  machine_position_summary(session, summary);

  int answer = 0;
  ask_yes_no(session, 163, answer, 0);  // "View finished NC data in Editor?"
  if (answer != 1) return;
  for (const std::string& name : run.output_file_list) {
    text_window_write(session, name);
    view_in_text_editor(session, name);
  }
}

}  // namespace wyndra
