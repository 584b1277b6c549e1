#pragma once

#include <string>
#include <vector>

#include "platform/dialog_model.h"

namespace wyndra {

struct Session;

inline constexpr int kFeedSummaryDialog = 201;

// The lines of the summary: a header of "Layer" and the axis labels (machine
// order A X Y Z B C), then one line per payout file of the run ("$NO-SUBS")
// with each axis's highest speed in per cent of its maximum.
std::vector<std::string> feed_rate_summary_lines(const Session& session);

// Dialog 201 "FEED RATE SUMMARY" with its procedure; the run shows it once
// at the end. Returns 1 (OK) or 2.
platform::Dialog make_feed_rate_summary_dialog(Session& session);
void feed_rate_summary_dialog_proc(Session& session, platform::Dialog& dialog, int id,
                                   int notification);
int run_feed_rate_summary_dialog(Session& session);

}  // namespace wyndra
