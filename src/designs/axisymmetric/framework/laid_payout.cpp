/*
 * Lays a winding's points into a scratch file first, because the header needs totals the emitter
 * only knows after the last point. The totals then go into the header, and header and points are
 * written together as the payout.
 */
#include "designs/axisymmetric/framework/laid_payout.h"

#include "base/file_save.h"
#include "base/named_file_warnings.h"
#include "base/scratch_file.h"
#include "base/session.h"
#include "base/warnings.h"
#include "designs/axisymmetric/framework/scratch_payout.h"
#include "designs/axisymmetric/framework/written_payout.h"
#include "payout/emitter_messages.h"
#include "payout/payout_point_limit.h"

namespace wyndra {

bool write_laid_payout(Session& session, PayoutHeader& header, const std::function<bool()>& lay,
                       std::string_view what, const std::function<bool()>& save_next) {
  // Declared before points, so the scratch file object outlives the writer that uses its path.
  ScratchFile scratch;
  FileSave points(session);
  if (scratch.path().empty() || !points.open_scratch(scratch.path())) {
    scratch_file_warning(session, kMsgFileOpenError, scratch.path());
    return false;
  }
  {
    EmitterChannel channel(session.payout.emitter, &EmitterState::payout_channel, points,
                           keep_written_payout(session));
    const bool laid = lay();
    if (!laid || !points.commit()) {
      // Only a failed commit is reported here, since a failed lay() has already shown its own
      // message.
      if (laid) scratch_file_warning(session, kMsgFileWriteError, scratch.path());
      return false;
    }
  }
  const EmitterState& emitter = session.payout.emitter;
  if (!payout_points_fit(session, what, emitter.emitted_point_count)) return false;
  header.point_count = emitter.emitted_point_count;
  header.circuit_fibre_length = emitter.circuit_fibre_length;
  if (!write_payout_behind_header(session, header, scratch.path())) return false;
  // Runs only once the payout is written, and its result becomes the function's.
  return !save_next || save_next();
}

}  // namespace wyndra
