#include "designs/axisymmetric/framework/written_payout.h"

#include <utility>

#include "base/session.h"
#include "designs/axisymmetric/designer_state.h"
#include "graphics/graphics_commands.h"
#include "payout/payout_point_limit.h"

namespace wyndra {

void expect_payout_view(Session& session) {
  WrittenPayout& w = designer_state(session).written_payout;
  w = {};
  w.expected = true;
}

void forget_written_payout(Session& session) {
  designer_state(session).written_payout = {};
}

KeptPayRecords* keep_written_payout(Session& session) {
  WrittenPayout& w = designer_state(session).written_payout;
  if (!w.expected) return nullptr;
  w.file_name.clear();
  w.records.records.clear();
  // Room for as many records as a payout holds, taken once: grown step by
  // step, the copies and the pages touched twice cost more than reading the
  // file back would. Pages never written are never taken.
  w.records.records.reserve(static_cast<std::size_t>(kMaxPayoutPoints) + 1);
  w.records.whole = true;
  w.filling = true;
  return &w.records;
}

void written_payout_saved(Session& session) {
  WrittenPayout& w = designer_state(session).written_payout;
  if (!w.filling) return;
  w.filling = false;
  w.file_name = session.program.payout_file_name;
}

void view_design_payout(Session& session) {
  // Taken out first: the records go when the view is done with them.
  WrittenPayout w = std::exchange(designer_state(session).written_payout, {});
  if (!w.file_name.empty() && w.file_name == session.program.payout_file_name)
    view_written_payout(session, w.records);
  else
    view_pay_file(session, 1);
}

}  // namespace wyndra
