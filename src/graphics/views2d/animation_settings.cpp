/*
 * Builds the animation settings dialog, fills its two fields from session.graphics.views2d and
 * writes the edited values back there on OK. The run function creates the dialog and runs it
 * modal; on_init then calls init, and on_command passes each command to the dialog procedure. The
 * value given to dialog.end is what tells the caller whether to go on. Cancel ends with -1 before
 * accept is reached, so the stored settings stay as they were.
 */
#include "graphics/views2d/animation_settings.h"

#include <algorithm>
#include <string>

#include "base/catalogue.h"
#include "base/edit_format.h"
#include "base/free_form.h"
#include "base/rounding.h"
#include "base/session.h"

namespace wyndra {
namespace {

using platform::ControlKind;
using platform::place;

constexpr int kInterruptField = 1057;
constexpr int kDelayField = 1001;
constexpr int kInterruptLabel = 1361;
constexpr int kDelayLabel = 1362;
constexpr int kMsgCaption = 644;         // "Animation Settings"
constexpr int kMsgInterruptLabel = 495;  // "Time until interupt (5 - 30) Seconds"
constexpr int kMsgDelayLabel = 280;      // "Enter Draw delay 0-500ms"
constexpr std::size_t kFieldLength = 39;

// The field's text as the dialog reads it: at most 39 characters, trailing
// blanks dropped.
std::string field_text(const platform::Dialog& dialog, int id) {
  std::string text = dialog.text(id).substr(0, kFieldLength);
  // For a text of blanks alone find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole
  // text is erased and the field counts as empty.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// A whole number read in free form from the field: the read's status (0,
// -1 for a blank field, 1 for text that is no whole number) and the value.
int read_whole(const std::string& text, int& value) {
  return iostat_of(parse_free_form(text, value));
}

void init(Session& session, platform::Dialog& dialog) {
  const Views2dState& v = session.graphics.views2d;
  dialog.set_title(get_message_utf8(session, kMsgCaption));
  dialog.set_caption(kInterruptLabel, get_message_utf8(session, kMsgInterruptLabel));
  dialog.set_caption(kDelayLabel, get_message_utf8(session, kMsgDelayLabel));
  // The seconds are stored as a float and shown rounded to a whole number; where no I6 text
  // results, six asterisks stand in the field.
  dialog.set_text(kInterruptField,
                  format_int("(I6)", nint(v.anim_interrupt_seconds)).value_or("******"));
  dialog.set_text(kDelayField, format_int("(I6)", v.anim_draw_delay_ms).value_or("******"));
}

// OK: both fields read back; the result says whether the animation goes on.
int accept(Session& session, const platform::Dialog& dialog) {
  Views2dState& v = session.graphics.views2d;
  int result = 0;
  const std::string interrupt = field_text(dialog, kInterruptField);
  if (!interrupt.empty()) {
    int seconds = 0;
    result = read_whole(interrupt, seconds);
    // Unreadable text falls back to 5 seconds, but its non-zero status stays in result. Readable
    // numbers are clamped: 3 is stored as 5, and 42 as 30.
    if (result != 0) seconds = 5;
    v.anim_interrupt_seconds = static_cast<float>(std::clamp(seconds, 5, 30));
  } else {
    // A blank field keeps the stored seconds. If the delay is blank too, -1 is returned and
    // neither setting changes.
    result = -1;
  }
  const std::string delay = field_text(dialog, kDelayField);
  if (!delay.empty()) {
    int milliseconds = 0;
    if (read_whole(delay, milliseconds) != 0) milliseconds = 0;
    v.anim_draw_delay_ms = std::clamp(milliseconds, 0, 500);
    // A delay that is not blank sets the result to 0, whatever the first field gave. Unreadable
    // text is stored as 0 ms, and 750 as 500.
    result = 0;
  }
  return result;
}

}  // namespace

platform::Dialog make_animation_settings_dialog(Session& session) {
  platform::Dialog dialog(kAnimationSettingsDialog, "Animation Settings");
  dialog.add({.id = kInterruptLabel, .kind = ControlKind::label, .place = place(7, 7, 150, 9)});
  dialog.add({.id = kInterruptField, .kind = ControlKind::edit, .place = place(160, 5, 40, 14)});
  dialog.add({.id = kDelayLabel, .kind = ControlKind::label, .place = place(7, 27, 150, 9)});
  dialog.add({.id = kDelayField, .kind = ControlKind::edit, .place = place(160, 25, 40, 14)});
  dialog.add({.id = platform::id_ok,
              .kind = ControlKind::default_button,
              .caption = "OK",
              .place = place(40, 48, 50, 14)});
  dialog.add({.id = platform::id_cancel,
              .kind = ControlKind::button,
              .caption = "Cancel",
              .place = place(110, 48, 50, 14)});
  // Both handlers hold the session by reference, so it must outlive the dialog returned here.
  dialog.on_init = [&session](platform::Dialog& d) { init(session, d); };
  dialog.on_command = [&session](platform::Dialog& d, int id, int notification) {
    animation_settings_dialog_proc(session, d, id, notification);
  };
  return dialog;
}

void animation_settings_dialog_proc(Session& session, platform::Dialog& dialog, int id, int) {
  // Commands from other controls leave the dialog open.
  if (id == platform::id_ok)
    dialog.end(accept(session, dialog));
  else if (id == platform::id_cancel)
    dialog.end(-1);
}

int run_animation_settings_dialog(Session& session) {
  platform::Dialog dialog = make_animation_settings_dialog(session);
  return session.host.dialogs().run_modal(dialog);
}

}  // namespace wyndra
