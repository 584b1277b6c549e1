/*
 * Asks the user a yes-or-no question in a modal dialog and hands back 1 or 2. ask_yes_no puts the
 * message number and help topic into the session, builds the dialog and runs it; the handlers
 * attached in make_choice_dialog read the question back from there. The corner where the dialog
 * closed is also kept in the session, for the next question to open at. In an unattended run no
 * dialog is built and the answer is 2.
 */
#include "base/question_dialog.h"

#include "base/catalogue.h"
#include "base/help_topics.h"
#include "base/session.h"
#include "base/text_output.h"
#include "base/unattended_run.h"
#include "platform/text_encoding.h"

namespace wyndra {
namespace {

using platform::ControlKind;
using platform::place;

// Control ids are not the answers: Yes has id 3 but ends the dialog with 1, while No has id 2 and
// ends it with 2.
constexpr int kYes = 3;
constexpr int kNo = 2;
constexpr int kHelp = 4;
constexpr int kQuestionText = 1007;
constexpr int kHelpId = 1008;
constexpr int kChoiceCaption = 633;

// Ends the dialog, then keeps the place the host reports it closed at.
void end_and_remember(Session& session, platform::Dialog& dialog, int answer) {
  dialog.end(answer);
  session.program.question.choice_dialog_position = {dialog.placement.left, dialog.placement.top};
}

}  // namespace

platform::Dialog make_choice_dialog(Session& session) {
  platform::Dialog dialog(kChoiceDialog, "Select Choice");
  dialog.add({.id = kYes,
              .kind = ControlKind::default_button,
              .caption = "Yes",
              .place = place(88, 29, 50, 14)});
  dialog.add(
      {.id = kNo, .kind = ControlKind::button, .caption = "No", .place = place(176, 29, 50, 14)});
  dialog.add({.id = kQuestionText, .kind = ControlKind::label, .place = place(7, 7, 219, 13)});
  dialog.add(
      {.id = kHelp, .kind = ControlKind::button, .caption = "Help", .place = place(7, 29, 50, 14)});
  dialog.add({.id = kHelpId,
              .kind = ControlKind::label,
              .caption = "helpid",
              .enabled = false,
              .visible = false,
              .place = place(7, 31, 19, 12)});
  // Opens where the last question closed. Hosts move the dialog to the
  // placement's corner; its size comes from its controls.
  const ScreenPoint at = session.program.question.choice_dialog_position;
  // A corner of (200, 120) gives {200, 120, 201, 121}.
  dialog.placement = {at.x, at.y, at.x + 1, at.y + 1};
  // Both handlers hold the session by reference, so it must outlive the dialog.
  dialog.on_init = [&session](platform::Dialog& d) { choice_dialog_init(session, d); };
  dialog.on_command = [&session](platform::Dialog& d, int id, int notification) {
    choice_dialog_proc(session, d, id, notification);
  };
  return dialog;
}

void choice_dialog_init(Session& session, platform::Dialog& dialog) {
  const QuestionState& question = session.program.question;
  dialog.set_title(get_message_utf8(session, kChoiceCaption));
  dialog.set_enabled(kHelp, question.help_topic > 0);
  dialog.set_caption(kQuestionText, get_message_utf8(session, question.message));
}

void choice_dialog_proc(Session& session, platform::Dialog& dialog, int id, int) {
  switch (id) {
    case kYes:
      end_and_remember(session, dialog, 1);
      break;
    case kNo:  // also Escape and the close box
      end_and_remember(session, dialog, 2);
      break;
    // Help leaves the dialog open: only Yes and No end it, so the question still waits for its
    // answer.
    case kHelp:
      show_help_topic(session, session.program.question.help_topic);
      break;
    default:
      break;
  }
}

void ask_yes_no(Session& session, int message, int& answer, int help_topic) {
  // Nobody answers in a batch: No, which asks nothing further and leaves
  // the entry out, told under its name.
  if (is_unattended(session)) {
    answer = 2;
    unattended_warning(session,
                       platform::utf8_to_latin1(get_message_utf8(session, message)) + " No");
    return;
  }
  // Set before the dialog runs, since choice_dialog_init takes the message and help topic from the
  // session, not from arguments.
  session.program.question.message = message;
  session.program.question.help_topic = help_topic;
  platform::Dialog dialog = make_choice_dialog(session);
  answer = session.host.dialogs().run_modal(dialog);
  set_os_error(session, 0);
}

}  // namespace wyndra
