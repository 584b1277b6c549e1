#pragma once

#include "platform/dialog_model.h"

namespace wyndra {

struct Session;

inline constexpr int kChoiceDialog = 109;

// The "Select Choice" question: message n with Yes and No, and Help when the
// help topic is above 0. answer 1 for Yes, 2 for No, Escape and the close
// box. The dialog opens where the user last left it.
void ask_yes_no(Session& session, int message, int& answer, int help_topic);

// Dialog 109 for the question in session.program.question, with its procedure.
platform::Dialog make_choice_dialog(Session& session);
void choice_dialog_init(Session& session, platform::Dialog& dialog);
void choice_dialog_proc(Session& session, platform::Dialog& dialog, int id, int notification);

}  // namespace wyndra
