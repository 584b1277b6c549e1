/*
 * Lets the user edit one row of four numbers held in the session. The builder lays out the
 * controls and hooks in the other two functions: one fills the boxes from the row, the other reads
 * them back on OK. The box index is also the index into the row, the labels and the error
 * messages, so these lists must keep one order. The dialog's callbacks hold the session by
 * reference, so it must outlive the dialog.
 */
#include "mandrel/xr_record_dialog.h"

#include <array>
#include <cmath>
#include <string>

#include "base/catalogue.h"
#include "base/edit_format.h"
#include "base/free_form.h"
#include "base/rounding.h"
#include "base/session.h"
#include "base/warnings.h"
#include "platform/text_encoding.h"

namespace wyndra {
namespace {

using platform::ControlKind;
using platform::place;

// The boxes in the order of the record: X, R, extra points, fit radius.
constexpr std::array<int, 4> kBoxes{1022, 1024, 1026, 1028};
// "Invalid X Value", "Invalid R Value", "Invalid N Value", "Invalid RAD Value"
constexpr std::array<int, 4> kBadValue{36, 37, 38, 39};
constexpr std::size_t kBoxCapacity = 20;
constexpr std::size_t kExtraPoints = 2;
constexpr std::size_t kR = 1;

std::string trimmed(std::string text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string box_text(std::size_t box, double value) {
  if (box == kExtraPoints) return trimmed(format_int("(I4)", nint(value)).value_or(""));
  return trimmed(format_real("(F10.3)", value).value_or(""));
}

enum class Entry { empty, number, bad };

// One number in free form; a box of blanks is empty. Infinity and NaN are
// no values a row can hold.
Entry read_box(std::string text, double& value) {
  // Only the first 20 characters count; the rest of a longer entry is dropped before it is parsed.
  if (text.size() > kBoxCapacity) text.resize(kBoxCapacity);
  double number = 0;
  const ReadStatus status = parse_free_form(text, number);
  if (status == ReadStatus::end_of_file) return Entry::empty;
  if (status != ReadStatus::ok || !std::isfinite(number)) return Entry::bad;
  // The only write to value: an empty or bad box leaves the caller's number as it was.
  value = number;
  return Entry::number;
}

}  // namespace

platform::Dialog make_xr_record_dialog(Session& session) {
  // Wide enough for the caption it is given, "Mandrel/Envelope Data Edit".
  platform::Dialog dialog(kXrRecordDialog, "XR Record Edit");
  const std::array<const char*, 4> labels{"X  ", "R", "Extra Points", "Fit Radius"};
  for (std::size_t i = 0; i < kBoxes.size(); ++i) {
    // Tops run 8, 26, 44, 62, so the last box ends at 75, above the buttons at 84.
    const int top = 8 + 18 * static_cast<int>(i);
    dialog.add(
        {.kind = ControlKind::label, .caption = labels[i], .place = place(7, top + 2, 50, 9)});
    dialog.add({.id = kBoxes[i], .kind = ControlKind::edit, .place = place(60, top, 110, 13)});
  }
  dialog.add({.id = platform::id_ok,
              .kind = ControlKind::default_button,
              .caption = "OK",
              .place = place(7, 84, 55, 14)});
  dialog.add({.id = platform::id_cancel,
              .kind = ControlKind::button,
              .caption = "Cancel",
              .place = place(115, 84, 55, 14)});
  dialog.on_init = [&session](platform::Dialog& d) { xr_record_dialog_init(session, d); };
  dialog.on_command = [&session](platform::Dialog& d, int id, int notification) {
    xr_record_dialog_proc(session, d, id, notification);
  };
  return dialog;
}

void xr_record_dialog_init(Session& session, platform::Dialog& dialog) {
  dialog.set_title(get_message_utf8(session, 657));  // "Mandrel/Envelope Data Edit"
  dialog.set_caption(platform::id_ok, get_message_utf8(session, 658));
  dialog.set_caption(platform::id_cancel, get_message_utf8(session, 659));
  const auto& record = session.mandrel.xr_editor.edit_record;
  for (std::size_t i = 0; i < kBoxes.size(); ++i)
    dialog.set_text(kBoxes[i], box_text(i, record[i]));
}

void xr_record_dialog_proc(Session& session, platform::Dialog& dialog, int id, int) {
  if (id == platform::id_cancel) {
    dialog.end(platform::id_cancel);
    return;
  }
  if (id != platform::id_ok) return;
  auto& record = session.mandrel.xr_editor.edit_record;
  int failures = 0;
  // The loop goes on after a bad box, so one press of OK reports each box that does not read.
  for (std::size_t i = 0; i < kBoxes.size(); ++i) {
    if (read_box(platform::utf8_to_latin1(dialog.text(kBoxes[i])), record[i]) != Entry::bad)
      continue;
    record[i] = 0;
    warning_box_by_number(session, kBadValue[i]);
    ++failures;
  }
  if (failures > 0) return;
  // Reached only when no box was bad. The sign of R survives only when spine_mandrel is 1;
  // otherwise -50 is stored as 50. X and the fit radius keep their signs.
  if (session.mandrel.spine_mandrel != 1) record[kR] = std::fabs(record[kR]);
  record[kExtraPoints] = std::fabs(record[kExtraPoints]);
  dialog.end(platform::id_ok);
}

}  // namespace wyndra
