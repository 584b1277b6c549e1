#include "payout/payout_point_limit.h"

#include <cmath>
#include <string>

#include "base/edit_format.h"
#include "base/session.h"
#include "base/warnings.h"

namespace wyndra {

static_assert(1 + 2 * kMaxPayoutPoints < kPathCapacity &&
                  1 + 2 * (kMaxPayoutPoints + 1) >= kPathCapacity,
              "a payout's point limit is what the store loads");

bool payout_points_fit(Session& session, std::string_view what, double points) {
  if (std::isfinite(points) && points <= static_cast<double>(kMaxPayoutPoints)) return true;
  const std::string count = std::isfinite(points) && points < 1e15
                                ? std::to_string(static_cast<long long>(std::ceil(points)))
                                : format_real("(G0.4)", points).value_or("?");
  show_error_text(session, "Too many payout points for " + std::string(what) + ": " + count +
                               " (at most " + std::to_string(kMaxPayoutPoints) + ")");
  return false;
}

}  // namespace wyndra
