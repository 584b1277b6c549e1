/*
 * Puts the active prompts to the user one after another and stores each reply under the prompt's
 * own index. Each question goes through the session's single shared value prompt, which is filled
 * in anew before the dialog runs and read straight after it. A numeric prompt loops until its
 * first item parses; any other answer type takes whatever comes back.
 */
#include "post/templates/user_prompts.h"

#include <string>
#include <string_view>

#include "base/free_form.h"
#include "base/session.h"
#include "base/text_output.h"
#include "base/value_dialog.h"
#include "post/config/sm_text.h"

namespace wyndra {
namespace {

constexpr std::size_t kAnswerLength = 80;

// The first item of the answer: up to a blank, a comma or the end.
std::string_view first_item(std::string_view answer) {
  // Trimmed first, because a leading blank would otherwise end the item at once. "12.5 mm" gives
  // "12.5", and ",5" gives an empty item, which reads_as refuses.
  answer = trim_blanks(answer);
  return answer.substr(0, answer.find_first_of(" ,"));
}

bool reads_as(std::string_view answer, int type) {
  const std::string_view item = first_item(answer);
  if (item.empty()) return false;
  if (type == 1) {
    double value = 0;
    return parse_free_form(item, value) == ReadStatus::ok;
  }
  int value = 0;
  return parse_free_form(item, value) == ReadStatus::ok;
}

}  // namespace

int ask_user_prompts(Session& session) {
  SmValues& sm = session.post.sm;
  for (std::size_t n = 0; n < sm.user_prompts.size(); ++n) {
    const UserPrompt& prompt = sm.user_prompts[n];
    if (prompt.active != 1) continue;
    for (;;) {
      session.program.catalogue.custom_message_text = std::string(trim_right(prompt.message));
      ValuePrompt& entry = session.program.value_prompt;
      entry.type = 3;
      entry.message = -1;
      entry.entry_required = 0;
      entry.show_current = 0;
      entry.help_topic = 0;
      entry.text = std::string(kAnswerLength, ' ');
      // Preset to -1, so that only a status of 0 set during the dialog counts as confirmed.
      entry.status = -1;
      run_enter_value_dialog(session);
      const bool confirmed = entry.status == 0;
      const std::string answer = confirmed ? std::string(trim_right(entry.text)) : std::string();
      if (prompt.answer_type == 1 || prompt.answer_type == 2) {
        if (!reads_as(answer, prompt.answer_type)) {
          text_window_write(
              session, prompt.answer_type == 1 ? "Invalid real value" : "Invalid integer value");
          // A number is required: Cancel leaves the question instead of asking forever.
          if (!confirmed) return -1;
          continue;
        }
      }
      // The whole reply is kept, not just the item checked, and padded with blanks to 80
      // characters.
      sm.prompt_answers[n] = answer;
      sm.prompt_answers[n].resize(kAnswerLength, ' ');
      break;
    }
  }
  return 0;
}

}  // namespace wyndra
