#pragma once

#include <array>
#include <string>

#include "platform/dialog_model.h"

namespace wyndra {

struct Session;

// Dialog 140 "INCREMENT EDIT": one move, its feed and six axis increments.
inline constexpr int kIncrementDialog = 140;
inline constexpr int kIncrementFeed = 1094;
inline constexpr int kIncrementA = 1095;  // mandrel
inline constexpr int kIncrementX = 1096;  // carriage
inline constexpr int kIncrementY = 1097;  // cross-feed
inline constexpr int kIncrementZ = 1099;  // vertical
inline constexpr int kIncrementB = 1098;  // eye roll
inline constexpr int kIncrementC = 1100;  // eye yaw

// The list line of a move, "(I4,7(1X,F9.2))". status 0, or -1 when a value
// does not fit its field.
void format_increment_line(int item, double feed, const std::array<double, 6>& increments,
                           std::string& line, int& status);

// The field's text read free-form as one real: an empty field gives 0 and
// status -1, an unreadable one 0 and the read status (1).
void read_increment_field(const platform::Dialog& dialog, int control, double& value, int& status);

// Dialog 140 on the session's line buffer: mode 0 a new move, 1 an edit;
// item is the move's number in the list. Returns OK (1) when the buffer
// holds the new line, Cancel (2) when the user gave up.
int increment_edit_dialog(Session& session, int mode, int item);

// Dialog 123 as the payout increments editor; returns its end value.
int run_increments_editor(Session& session);

}  // namespace wyndra
