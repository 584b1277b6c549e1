#pragma once

#include <string>

#include "base/file_save.h"
#include "payout/emitter_state.h"

namespace wyndra {

struct Session;
struct PayoutHeader;

// The point emitter writes to a channel of the design (the scratch payout,
// or the node listing of a section mandrel) while the design lays its
// points, and forgets it on every way out. The point count starts over.
// With kept given, the point records written are kept there as well, until
// the channel is forgotten.
class EmitterChannel {
 public:
  EmitterChannel(EmitterState& emitter, FileSave* EmitterState::*slot, FileSave& channel,
                 KeptPayRecords* kept = nullptr);
  ~EmitterChannel();
  EmitterChannel(const EmitterChannel&) = delete;
  EmitterChannel& operator=(const EmitterChannel&) = delete;

 private:
  EmitterState& emitter_;
  FileSave* EmitterState::*slot_;
  bool keeps_;
};

// Writes the payout file payout_file_name: the header, then the point
// records of the scratch file, each without its trailing blanks; with fibre
// given, the fibre path file's opening records there too. False after the
// warning of the step that failed (the earlier file of that name kept).
bool write_payout_behind_header(Session& session, const PayoutHeader& header,
                                const std::string& scratch, FileSave* fibre = nullptr);

}  // namespace wyndra
