#pragma once

#include <string_view>

namespace wyndra {

struct Session;

// The most point records one payout file may hold: read_pay loads two store
// slots a record from slot 1, and the post-processor reads payouts through it.
// A design that would write more cannot be viewed or post-processed.
inline constexpr long long kMaxPayoutPoints = 99999;

// Whether a winding of `points` point records fits one payout. When it does
// not (or the count is not a finite number), shows "Too many payout points for
// <what>: <count> (at most 99999)" and returns false; the designer then
// refuses before it writes anything.
bool payout_points_fit(Session& session, std::string_view what, double points);

// Refuses a winding of more circuits than a payout file records: "Too many
// circuits, a payout file holds at most 99999: <circuits>" (message 868
// and the count, rounded up; in G form when it is no whole number a long
// holds). A count below the least a payout records is told as too few:
// "Too few circuits, a payout file holds at least -9999: <circuits>".
void refuse_circuit_count(Session& session, double circuits);

}  // namespace wyndra
