#pragma once

#include "platform/dialog_model.h"

namespace wyndra {

struct Session;

inline constexpr int kValueDialog = 108;

// The "Enter Value" prompt for one real (type 0) or integer (type 1): message
// is the prompt (-1 the caller's own text), entry_required 1 refuses a blank
// entry, show_current 1 starts the field with value. After OK status is 0 and
// value the number read (for an integer, the whole number the prompt echoes);
// after Cancel status is -1 and value is left as it was.
void ask_value(Session& session, int type, int message, int entry_required, int show_current,
               double& value, int& status, int help_topic);

// Runs dialog 108 on session.program.value_prompt as the caller set it up (the
// list and text types are asked this way); the answer is left in the record.
void run_enter_value_dialog(Session& session);

// Dialog 108 with its procedure.
platform::Dialog make_enter_value_dialog(Session& session);
void enter_value_dialog_init(Session& session, platform::Dialog& dialog);
void enter_value_dialog_proc(Session& session, platform::Dialog& dialog, int id, int notification);

}  // namespace wyndra
