#pragma once

#include <string>
#include <string_view>

#include "base/file_save.h"
#include "base/scratch_file.h"
#include "designs/axisymmetric/framework/scratch_payout.h"
#include "payout/payout_writer.h"

namespace wyndra {

struct Session;

// The payout file of a dome design while it is laid: a provisional payout
// file (header with the expected point count, then the records the emitter
// writes) in a scratch file, made the design's payout file with the counted
// points by the sub-dome merge.
class DomePayout {
 public:
  explicit DomePayout(Session& session) : session_(session), file_(session) {}
  // Opens the scratch file and writes the provisional header; false after
  // the warning.
  bool open(const PayoutHeader& header);
  FileSave& file() { return file_; }
  // Ends the points and writes payout_file_name with the header and the
  // number of points written. Returns 0 or -1; -1 too, before the payout is
  // written, for more points than a payout holds (named by `what`): turns
  // and dwells emit as many as they take.
  int finish(PayoutHeader header, std::string_view what);

 private:
  Session& session_;
  ScratchFile scratch_;
  FileSave file_;
};

}  // namespace wyndra
