#pragma once

#include <functional>

#include "payout/payout_writer.h"

namespace wyndra {

struct Session;

// Writes the payout file payout_file_name of a design that learns its point
// count only by laying the points: lay() emits them to a scratch file, then
// the header (with the count and the circuit length the emitter found) and
// the points go to the payout file; lay() may still set header values it
// learns on the way. lay() returns false after its own message. False when
// anything failed; the earlier payout file then stays.
bool write_laid_payout(Session& session, PayoutHeader& header, const std::function<bool()>& lay);

}  // namespace wyndra
