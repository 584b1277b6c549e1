/*
 * Connects the emitter to a channel for the length of a scope, and builds the payout file by
 * writing the header and copying the scratch records behind it. The scratch file must be complete
 * by then, as it is reopened by name.
 */
#include "designs/axisymmetric/framework/scratch_payout.h"
#include "base/named_file_warnings.h"

#include "base/record_reader.h"
#include "base/session.h"
#include "base/warnings.h"
#include "designs/axisymmetric/framework/written_payout.h"
#include "payout/emitter_messages.h"
#include "payout/payout_emitter.h"
#include "payout/payout_writer.h"

namespace wyndra {

EmitterChannel::EmitterChannel(EmitterState& emitter, FileSave* EmitterState::*slot,
                               FileSave& channel, KeptPayRecords* kept)
    : emitter_(emitter), slot_(slot), keeps_(kept != nullptr) {
  emitter_.*slot_ = &channel;
  if (keeps_) emitter_.kept = kept;
  start_payout_emission(emitter_);
}

// Sets the slot to null, not to its earlier value, so two channels on one slot must not be nested.
// The kept records are let go only if this object set them.
EmitterChannel::~EmitterChannel() {
  emitter_.*slot_ = nullptr;
  if (keeps_) emitter_.kept = nullptr;
}

bool write_payout_behind_header(Session& session, const PayoutHeader& header,
                                const std::string& scratch, FileSave* fibre) {
  const std::string& name = session.program.payout_file_name;
  FileSave pay(session);
  if (!pay.open(name)) {
    payout_file_warning(session, kMsgPayoutOpenError);
    return false;
  }
  if (!RHED(session, pay, header, fibre)) return false;

  RecordReader points;
  if (!points.open(scratch)) {
    scratch_file_warning(session, kMsgFileOpenError, scratch);
    return false;
  }
  std::string_view record;
  ReadStatus read;
  while ((read = points.read_record(record)) == ReadStatus::ok) {
    while (!record.empty() && record.back() == ' ') record.remove_suffix(1);
    pay.write_record(record);
  }
  // The loop ends at the end of the file as well as on an error; only the error stops the commit.
  if (read == ReadStatus::error) {
    scratch_file_warning(session, kMsgFileReadError, scratch);
    return false;
  }
  if (!pay.commit()) {
    payout_file_warning(session, kMsgPayoutWriteError);
    return false;
  }
  // A file of the same name in other letters was replaced and keeps its
  // spelling: the name kept and shown is the one on disk.
  session.program.payout_file_name = name_on_disk(pay, name);
  // Comes after the name is updated, because the kept records are filed under payout_file_name and
  // later matched against it.
  written_payout_saved(session);
  return true;
}

}  // namespace wyndra
