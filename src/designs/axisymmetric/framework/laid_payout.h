#pragma once

#include <functional>
#include <string_view>

#include "payout/payout_writer.h"

namespace wyndra {

struct Session;

// Writes the payout file payout_file_name of a design that learns its point
// count only by laying the points: lay() emits them to a scratch file, then
// the header (with the count and the circuit length the emitter found) and
// the points go to the payout file; lay() may still set header values it
// learns on the way. lay() returns false after its own message. A winding of
// more points than a payout holds is refused (naming `what`) before any file
// of the user's is written. save_next(), when given, then saves the design's
// other files (the mandrel) behind the payout: in the caller's SaveGroup the
// files stand or fall together, and the last one saved never has to be
// taken back after its "Created" line. False when anything failed; the
// earlier payout file then stays.
bool write_laid_payout(Session& session, PayoutHeader& header, const std::function<bool()>& lay,
                       std::string_view what, const std::function<bool()>& save_next = {});

}  // namespace wyndra
