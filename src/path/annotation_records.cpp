/*
 * Writes two kinds of annotation to the session's payout channel; without a channel nothing is
 * written, and otherwise the result comes from the channel's failure state after the write.
 */
#include "path/annotation_records.h"

#include "base/file_save.h"
#include "base/session.h"
#include "payout/payout_writer.h"

namespace wyndra {

bool write_anr05_record(Session& session, int count) {
  FileSave* pay = session.payout.emitter.payout_channel;
  if (pay == nullptr) return false;
  write_run_length_annotation(session, *pay, count);
  return !pay->failed();
}

bool write_anr10_record(Session& session) {
  FileSave* pay = session.payout.emitter.payout_channel;
  if (pay == nullptr) return false;
  write_anr10_marker(*pay);
  return !pay->failed();
}

}  // namespace wyndra
