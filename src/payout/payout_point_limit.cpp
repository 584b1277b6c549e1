/*
 * Words the refusals for windings that do not fit one payout file. One function tests a number of
 * point records and reports whether it fits, the other tells a caller that has already decided to
 * refuse whether its circuits are too few or too many. Both print the count through count_text.
 */
#include "payout/payout_point_limit.h"

#include <cmath>
#include <string>

#include "base/catalogue.h"
#include "base/edit_format.h"
#include "base/session.h"
#include "base/warnings.h"
#include "payout/payout_writer.h"

namespace wyndra {

// With 99999 records the sum is 1 + 199998 = 199999, below 200000; one record more gives 200001.
static_assert(1 + 2 * kMaxPayoutPoints < kPathCapacity &&
                  1 + 2 * (kMaxPayoutPoints + 1) >= kPathCapacity,
              "a payout's point limit is what the store loads");

namespace {

std::string count_text(double count) {
  // Rounding up shows 99999.2 as 100000, not as the limit itself.
  return std::isfinite(count) && std::fabs(count) < 1e15
             ? std::to_string(static_cast<long long>(std::ceil(count)))
             : format_real("(G0.4)", count).value_or("?");
}

}  // namespace

void refuse_circuit_count(Session& session, double circuits) {
  constexpr int kMsgTooManyCircuits = 868;
  // Below the least count the field holds it is too few, not too many.
  if (circuits < kMinPayoutCircuits) {
    show_error_text(session, "Too few circuits, a payout file holds at least " +
                                 std::to_string(kMinPayoutCircuits) + ": " + count_text(circuits));
    return;
  }
  show_error_text(session, message_with_field(session, kMsgTooManyCircuits, count_text(circuits)));
}

bool payout_points_fit(Session& session, std::string_view what, double points) {
  // The finite test also stops minus infinity, which the comparison alone would let through.
  if (std::isfinite(points) && points <= static_cast<double>(kMaxPayoutPoints)) return true;
  const std::string count = count_text(points);
  show_error_text(session, "Too many payout points for " + std::string(what) + ": " + count +
                               " (at most " + std::to_string(kMaxPayoutPoints) + ")");
  return false;
}

}  // namespace wyndra
