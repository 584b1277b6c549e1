/*
 * Asks for one number, a list of integers or a text in a modal dialog and leaves the answer in
 * session.program.value_prompt. The caller fills that record, or ask_value() does so for one
 * number; run_enter_value_dialog() then builds the dialog, whose callbacks lead to the init and
 * proc functions. OK goes to accept_entry(), which reads the field by prompt type and either
 * refuses it with the dialog still open, or stores the answer, echoes it and ends the dialog.
 * Status 0 means an accepted answer, -1 a cancelled prompt. The record is shared, so an answer
 * must be taken out before the next prompt is set up.
 */
#include "base/value_dialog.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <limits>
#include <string>

#include "base/catalogue.h"
#include "base/edit_format.h"
#include "base/free_form.h"
#include "base/help_topics.h"
#include "base/rounding.h"
#include "base/session.h"
#include "base/text_output.h"
#include "base/unattended_run.h"
#include "base/warnings.h"
#include "platform/text_encoding.h"

namespace wyndra {
namespace {

using platform::ControlKind;
using platform::place;

constexpr int kEntry = 1036;
constexpr int kPrompt = 1037;
constexpr int kHelp = 1055;
constexpr int kValueCaption = 621;
constexpr int kNotANumber = 176;  // "Value out of range"
// An entry is cut to 79 characters and a text answer padded to 80, so that answer ends in at least
// one blank.
constexpr std::size_t kEntryCapacity = 79;
constexpr std::size_t kTextCapacity = 80;

enum class Reading { number, blank, refused };

// The whole number an integer prompt shows, echoes and returns.
double whole_number(double value) {
  // The limit is just under 2^63, so a value that goes on to be rounded fits a signed 64-bit
  // integer.
  if (std::fabs(value) >= 9.0e18) return value;  // a double this large is whole already
  return static_cast<double>(round_half_away(value));
}

std::string integer_text(double value) {
  return format_int("(I7)", round_half_away(value)).value_or("*******");
}

std::string without_trailing_blanks(std::string text) {
  const std::size_t last = text.find_last_not_of(' ');
  text.resize(last == std::string::npos ? 0 : last + 1);
  return text;
}

// The first item of the entry as a real. An entry holding no usable number
// (letters, a lone slash or comma, Inf or NaN) is refused.
Reading read_number(std::string_view entry, double& value) {
  // NaN marks "nothing read": if the parser sets no number, the finite test below refuses the
  // entry instead of passing on a made-up 0. The caller's value is written just for
  // Reading::number, so a blank entry leaves it alone.
  double number = std::numeric_limits<double>::quiet_NaN();
  const ReadStatus status = parse_free_form(entry, number);
  if (status == ReadStatus::end_of_file) return Reading::blank;
  if (!std::isfinite(number)) return Reading::refused;
  value = number;
  return Reading::number;
}

// Up to list_size integers; reading stops at the first item that is not an
// integer, and the integers before it stay. Entries not read are 0.
Reading read_integer_list(std::string_view entry, ValuePrompt& prompt) {
  const int size = std::clamp(prompt.list_size, 0, kValueListCapacity);
  // The marker lies outside the range of int, so it cannot be mistaken for a number the list would
  // accept.
  constexpr long long kUnread = LLONG_MIN;
  std::array<long long, kValueListCapacity> read{};
  read.fill(kUnread);
  // The references are bound to the elements one by one, so this initialiser must be kept in step
  // with kValueListCapacity.
  std::array<ValueRef, kValueListCapacity> refs{
      read[0],  read[1],  read[2],  read[3],  read[4],  read[5],  read[6],  read[7],
      read[8],  read[9],  read[10], read[11], read[12], read[13], read[14], read[15],
      read[16], read[17], read[18], read[19], read[20], read[21], read[22], read[23]};
  const ReadStatus status =
      parse_free_form_list(entry, std::span<const ValueRef>(refs.data(), size));

  // The old list is cleared before the entry is judged, so a refused or blank entry also leaves
  // zeros behind.
  prompt.list.fill(0);
  prompt.list_count = 0;
  bool any = false;
  for (int i = 0; i < size; ++i) {
    const long long v = read[static_cast<std::size_t>(i)];
    // An item left unread is a gap, not the end: 5, unread, 7 gives the list 5, 0, 7.
    if (v == kUnread) continue;
    // With 4, 3000000000, 6 the second value does not fit an int, so 4 is kept and the rest stay
    // 0.
    if (v < INT_MIN || v > INT_MAX) break;  // not an integer of the list
    any = true;
    prompt.list[static_cast<std::size_t>(i)] = static_cast<int>(v);
    // The count runs to the last nonzero item: 5, 0, 7, 0 gives 3, and a list of zeros gives 0
    // though it is accepted.
    if (v != 0) prompt.list_count = i + 1;
  }
  if (status == ReadStatus::end_of_file) return Reading::blank;
  return any || size == 0 ? Reading::number : Reading::refused;
}

// Neither ends the dialog nor touches the status, so the user can correct the entry and press OK
// again.
void refuse(Session& session) {
  warning_beep(session);
  warning_box_by_number(session, kNotANumber);
}

void accept_entry(Session& session, platform::Dialog& dialog) {
  ValuePrompt& prompt = session.program.value_prompt;
  std::string entry = platform::utf8_to_latin1(dialog.text(kEntry));
  if (entry.size() > kEntryCapacity) entry.resize(kEntryCapacity);
  // OK on an empty field does nothing and the dialog stays open. A field of blanks goes on as a
  // single blank, which is what the dialog starts with when no current value is shown.
  if (entry.empty()) return;
  // The length of 2 is given because the set holds a NUL, at which a plain literal would end.
  const std::size_t last = entry.find_last_not_of(std::string_view(" \0", 2));
  entry.resize(last == std::string::npos ? 0 : last + 1);
  if (entry.empty()) entry = " ";

  std::string echo = entry;
  if (prompt.type == 3) {
    prompt.text = entry;
    prompt.text.resize(kTextCapacity, ' ');
  } else if (prompt.type == 2) {
    if (read_integer_list(entry, prompt) == Reading::refused) return refuse(session);
  } else {
    double value = 0;
    const Reading reading = read_number(entry, value);
    // A blank entry counts as 0 only where the caller allows it.
    if (reading == Reading::refused || (reading == Reading::blank && prompt.entry_required == 1))
      return refuse(session);
    prompt.value = prompt.type == 1 ? whole_number(value) : value;
    // The prompt goes out before the echo, so the text window shows the question above its answer;
    // a message number of 0 or less writes no line.
    console_write_msg(session, prompt.message);
    if (prompt.type == 1) echo = integer_text(prompt.value);
  }
  text_window_write(session, echo);
  // Status and end code must agree: run_enter_value_dialog() sets the status back to -1 for any
  // end code but id_ok.
  prompt.status = 0;
  dialog.end(platform::id_ok);
}

}  // namespace

platform::Dialog make_enter_value_dialog(Session& session) {
  platform::Dialog dialog(kValueDialog, "Wyndra  > Enter Value");
  dialog.add({.id = kEntry, .kind = ControlKind::edit, .place = place(7, 46, 101, 14)});
  dialog.add({.id = platform::id_ok,
              .kind = ControlKind::default_button,
              .caption = "OK",
              .place = place(7, 78, 50, 14)});
  dialog.add({.id = platform::id_cancel,
              .kind = ControlKind::button,
              .caption = "Cancel",
              .place = place(95, 78, 50, 14)});
  dialog.add({.id = kPrompt, .kind = ControlKind::label, .place = place(7, 26, 138, 9)});
  dialog.add({.id = kHelp,
              .kind = ControlKind::button,
              .caption = "Help",
              .enabled = false,
              .place = place(101, 7, 44, 18)});
  // Both callbacks hold the session by reference, so it must outlive the dialog.
  dialog.on_init = [&session](platform::Dialog& d) { enter_value_dialog_init(session, d); };
  dialog.on_command = [&session](platform::Dialog& d, int id, int notification) {
    enter_value_dialog_proc(session, d, id, notification);
  };
  return dialog;
}

void enter_value_dialog_init(Session& session, platform::Dialog& dialog) {
  const ValuePrompt& prompt = session.program.value_prompt;
  dialog.set_enabled(kHelp, prompt.help_topic > 0);
  // A blank rather than an empty string, because accept_entry() ignores OK on an empty field.
  std::string field = " ";
  if (prompt.show_current == 1) {
    if (prompt.type == 1)
      field = integer_text(prompt.value);
    else if (prompt.type == 3)
      field = platform::latin1_to_utf8(without_trailing_blanks(prompt.text));
    else
      field = format_real("(G16.7)", prompt.value).value_or(" ");
  }
  dialog.set_text(kEntry, field);
  dialog.set_caption(kPrompt, get_message_utf8(session, prompt.message));
  dialog.set_title(get_message_utf8(session, kValueCaption));
}

void enter_value_dialog_proc(Session& session, platform::Dialog& dialog, int id, int) {
  switch (id) {
    case platform::id_ok:
      accept_entry(session, dialog);
      break;
    case platform::id_cancel:  // also Escape and the close box
      session.program.value_prompt.status = -1;
      dialog.end(platform::id_cancel);
      break;
    case kHelp:
      show_help_topic(session, session.program.value_prompt.help_topic);
      break;
    default:
      break;
  }
}

void run_enter_value_dialog(Session& session) {
  // Nobody answers in a batch: the prompt is cancelled and told under the
  // entry's name.
  if (is_unattended(session)) {
    session.program.value_prompt.status = -1;
    // Read before the warning is built, as a prompt without a catalogue message (0 or less) needs
    // the fixed sentence instead.
    const int message = session.program.value_prompt.message;
    unattended_warning(session, message > 0
                                    ? platform::utf8_to_latin1(get_message_utf8(session, message)) +
                                          " (not asked in a batch)"
                                    : std::string("A value was not asked in a batch"));
    return;
  }
  platform::Dialog dialog = make_enter_value_dialog(session);
  // A dialog that ended other than by an accepted OK was cancelled.
  if (session.host.dialogs().run_modal(dialog) != platform::id_ok)
    session.program.value_prompt.status = -1;
}

void ask_value(Session& session, int type, int message, int entry_required, int show_current,
               double& value, int& status, int help_topic) {
  // Only the fields for a single number are set here; list_size and text keep what an earlier
  // prompt left.
  ValuePrompt& prompt = session.program.value_prompt;
  prompt.type = type;
  prompt.message = message;
  prompt.entry_required = entry_required;
  prompt.show_current = show_current;
  prompt.value = value;
  prompt.help_topic = help_topic;
  prompt.status = 0;
  run_enter_value_dialog(session);
  status = prompt.status;
  if (status == 0) value = prompt.value;
}

}  // namespace wyndra
