/*
 * Writes a dome payout in two stages: open puts a provisional header in a scratch file, the caller
 * emits the points, and finish commits that file and merges it under a corrected header.
 */
#include "designs/axisymmetric/dome/dome_payout.h"
#include "base/named_file_warnings.h"

#include "base/session.h"
#include "base/warnings.h"
#include "designs/axisymmetric/dome/subdome_merge.h"
#include "payout/payout_emitter.h"
#include "payout/payout_point_limit.h"

namespace wyndra {

bool DomePayout::open(const PayoutHeader& header) {
  if (scratch_.path().empty() || !file_.open_scratch(scratch_.path())) {
    scratch_file_warning(session_, kMsgFileOpenError, scratch_.path());
    return false;
  }
  start_payout_emission(session_.payout.emitter);
  return RHED(session_, file_, header, nullptr);
}

int DomePayout::finish(PayoutHeader header, std::string_view what) {
  // The merge reads the scratch file by its path, so the file must be committed first.
  if (!file_.commit()) {
    scratch_file_warning(session_, kMsgFileWriteError, scratch_.path());
    return -1;
  }
  const EmitterState& emitter = session_.payout.emitter;
  if (!payout_points_fit(session_, what, emitter.emitted_point_count)) return -1;
  // header is a copy, so the caller's keeps its expected count.
  header.point_count = emitter.emitted_point_count;
  header.circuit_fibre_length = emitter.circuit_fibre_length;
  // The merge names the file that failed.
  return merge_subdome_pay(session_, scratch_.path(), header) < 0 ? -1 : 0;
}

}  // namespace wyndra
