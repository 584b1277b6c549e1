// Dialog 213 "Multi-Hoop ": the cylinder and band values, the placement of
// the pipe for the elbow hoop, and the positions with their dwells, ten to
// a page.
#include <array>
#include <string>

#include "base/box_text.h"
#include "base/catalogue.h"
#include "base/edit_format.h"
#include "base/help_topics.h"
#include "base/question_dialog.h"
#include "base/rounding.h"
#include "base/session.h"
#include "base/warnings.h"
#include "designs/axisymmetric/multihoop_design.h"
#include "mandrel/list_reader.h"
#include "path/dialog_controls.h"

namespace wyndra {
namespace {

using platform::ControlKind;
using platform::Dialog;

constexpr int kMsgSaveData = 169;  // "Save Multi-Hoop Data?"
constexpr int kHelpTopic = 27;
// Text beyond this many characters of a box is not read.
constexpr std::size_t kBoxLength = 20;

// Label and value box of the left block, with the label's message.
struct Field {
  int label;
  int box;
  int message;
};
// The order matters: init_dialog relabels the clearance as kLeft[1], and the index of an entry
// sets its height in the dialog.
constexpr std::array<Field, 6> kLeft{{{1374, multihoop_id::radius, 409},
                                      {1375, multihoop_id::clearance, 410},
                                      {1376, multihoop_id::band_width, 414},
                                      {1377, multihoop_id::point_spacing, 415},
                                      {1378, multihoop_id::direction, 416},
                                      {1389, multihoop_id::count, 677}}};
// The first three entries are the datum, the last three the rotations; the loops pair them as i
// and i + 3. The table must be as long as kLeft, since one loop over kLeft's size places both
// blocks.
constexpr std::array<Field, 6> kRight{{{1401, 1407, 678},
                                       {1402, 1408, 679},
                                       {1403, 1409, 680},
                                       {1404, 1410, 681},
                                       {1405, 1411, 682},
                                       {1406, 1412, 683}}};
constexpr int kMsgFreeLength = 137;  // "Enter free fibre length", the elbow hoop's clearance

// A number as the dialog shows it: the edit format's text without its
// leading blanks.
std::string shown(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string() : std::string(text.substr(first));
}
// Whole where the format would change it: a value of a file is read back
// as the file gave it.
std::string real_text(std::string_view format, double value) {
  return box_text(format, value);
}
std::string int_text(std::string_view format, long long value) {
  return shown(format_int(format, value).value_or(""));
}

// A box read as one free-form number; an empty or unreadable box gives 0.
double box_value(const Dialog& d, int box) {
  double value = 0;
  if (!parse_list_real(d.text(box).substr(0, kBoxLength), value)) return 0;
  return value;
}

void show_fields(MultihoopData& m, Dialog& d) {
  d.set_text(multihoop_id::radius, real_text("(F10.3)", m.cylinder_radius));
  d.set_text(multihoop_id::clearance, real_text("(F10.3)", m.clearance_radius));
  d.set_text(multihoop_id::band_width, real_text("(F10.3)", m.hoop_band_width));
  d.set_text(multihoop_id::point_spacing, real_text("(F10.3)", m.point_spacing));
  d.set_text(multihoop_id::direction, int_text("(I4)", m.mandrel_direction));
  d.set_text(multihoop_id::count, int_text("(I4)", m.position_count));
  // The placement boxes are filled for the elbow hoop alone; the other variants leave them as they
  // are.
  if (m.hoop_variant != kHoopVariantElbowHoop) return;
  for (std::size_t i = 0; i < 3; ++i) {
    d.set_text(kRight[i].box, real_text("(F10.3)", m.pipe_datum[i]));
    d.set_text(kRight[i + 3].box, real_text("(F10.3)", m.pipe_rotation[i]));
  }
}

void read_fields(Session& session, MultihoopData& m, Dialog& d) {
  m.cylinder_radius = box_value(d, multihoop_id::radius);
  m.clearance_radius = box_value(d, multihoop_id::clearance);
  m.hoop_band_width = box_value(d, multihoop_id::band_width);
  m.point_spacing = box_value(d, multihoop_id::point_spacing);
  // Direction and count are read as reals and rounded, so a count typed as 12.0 is accepted as 12.
  m.mandrel_direction = nint(box_value(d, multihoop_id::direction));
  m.position_count = nint(box_value(d, multihoop_id::count));
  // Ten pages of ten positions: a larger count is cut to what they show.
  if (m.position_count > kHoopPositionLimit) {
    // The cut is made in the record and in the box, so the two agree before any row is read: 120
    // becomes 100.
    show_error_text(session, "Only first 100 points used");
    m.position_count = kHoopPositionLimit;
    d.set_text(multihoop_id::count, int_text("(I4)", m.position_count));
  }
  if (m.hoop_variant != kHoopVariantElbowHoop) return;
  for (std::size_t i = 0; i < 3; ++i) {
    m.pipe_datum[i] = box_value(d, kRight[i].box);
    m.pipe_rotation[i] = box_value(d, kRight[i + 3].box);
  }
}

// Mode 0 reads the fields and the rows of the page in use; mode 1 shows the
// page. Page 0 does nothing.
void page_io(Session& session, Dialog& d, int mode, int page) {
  MultihoopData& m = session.designs.multihoop;
  if (page < 1 || page > kHoopPages) return;
  // The fields come first because the count typed just now decides which rows below are in use.
  if (mode == 0) read_fields(session, m, d);
  for (int row = 1; row <= kHoopPageRows; ++row) {
    // Positions are numbered from 1 across the pages, and the arrays from 0: row 4 of page 3 is
    // position 24, at index 23.
    const int k = kHoopPageRows * (page - 1) + row;
    const auto i = static_cast<std::size_t>(k - 1);
    const bool used = k <= m.position_count;
    if (mode == 0) {
      // Rows past the count are not read, so text typed there is dropped and the record keeps what
      // it held at those positions.
      if (!used) break;
      m.hoop_positions[i] = box_value(d, multihoop_position_box(row));
      m.hoop_dwells[i] = box_value(d, multihoop_dwell_box(row));
      continue;
    }
    d.set_text(multihoop_number_box(row), int_text("(I3.3)", k));
    // A row past the count still shows its number, but its position and dwell are blanked, which
    // also clears what the page before left in the boxes.
    d.set_text(multihoop_position_box(row), used ? real_text("(f12.3)", m.hoop_positions[i]) : " ");
    d.set_text(multihoop_dwell_box(row), used ? real_text("(f12.3)", m.hoop_dwells[i]) : " ");
  }
}

// Only spacing and direction are filled for the multi-hoop and elbow variants. The other boxes of
// the left block start empty, and one still empty when the fields are read puts 0 in the record.
void init_dialog(Session& session, Dialog& d, int variant_switch) {
  MultihoopData& m = session.designs.multihoop;
  for (const Field& f : kLeft) d.set_caption(f.label, get_message_utf8(session, f.message));
  if (variant_switch == 1) d.set_caption(kLeft[1].label, get_message_utf8(session, kMsgFreeLength));
  for (const Field& f : kRight) {
    d.set_caption(f.label, get_message_utf8(session, f.message));
    // The placement can be typed only for the elbow hoop. Reading goes by hoop_variant instead,
    // and multihoop_design sets both from the same type code, so they agree when the dialog opens.
    d.set_enabled(f.label, variant_switch == 1);
    d.set_enabled(f.box, variant_switch == 1);
  }
  d.set_text(multihoop_id::point_spacing, real_text("(F10.2)", m.point_spacing));
  d.set_text(multihoop_id::direction, int_text("(I3)", m.mandrel_direction));
  if (m.hoop_variant == kHoopVariantNamedMandrel) show_fields(m, d);
  page_io(session, d, 1, m.position_page);
}

bool save_wanted(Session& session) {
  int answer = 0;
  ask_yes_no(session, kMsgSaveData, answer, 0);
  return answer == 1;
}

void command(Session& session, Dialog& d, int id, bool& save_on_calculate) {
  MultihoopData& m = session.designs.multihoop;
  switch (id) {
    case multihoop_id::page_down:
    case multihoop_id::page_up:
      // The page on show is stored before the number changes; otherwise the entries typed on it
      // would be overwritten by the next page's values.
      page_io(session, d, 0, m.position_page);
      // Paging wraps round at both ends: down from page 10 gives 10 % 10 + 1 = 1, and up from page
      // 1 gives 10.
      if (id == multihoop_id::page_down)
        m.position_page = m.position_page % kHoopPages + 1;
      else
        m.position_page = m.position_page <= 1 ? kHoopPages : m.position_page - 1;
      page_io(session, d, 1, m.position_page);
      break;
    case multihoop_id::open:
      m.position_page = 1;
      if (mhoop_par_file(session, 0) == 0) {
        // Both calls are needed after a load: page_io in mode 1 writes only the table, and
        // show_fields only the value boxes.
        show_fields(m, d);
        page_io(session, d, 1, 1);
      }
      break;
    case multihoop_id::save:
      // The boxes are read first because the file is written from the record, which does not
      // follow typing by itself. The dialog stays open afterwards.
      page_io(session, d, 0, m.position_page);
      mhoop_par_file(session, 1);
      break;
    case multihoop_id::calculate:
      // The caller works from the record once the dialog has ended, so the boxes are read whether
      // or not a save is wanted. The save itself is left to the caller.
      page_io(session, d, 0, m.position_page);
      save_on_calculate = save_wanted(session);
      d.end(multihoop_id::calculate);
      break;
    case multihoop_id::cancel:
      // No run follows a cancel, so the file is saved here at once. If the save is declined, the
      // boxes are not read, but values stored by earlier page turns or saves stay in the record.
      // The dialog ends as cancelled either way.
      if (save_wanted(session)) {
        page_io(session, d, 0, m.position_page);
        mhoop_par_file(session, 1);
      }
      d.end(multihoop_id::cancel);
      break;
    case multihoop_id::help:
      show_help_topic(session, kHelpTopic);
      break;
    default:
      break;
  }
}

}  // namespace

// Rows 1 to 10 take 1391 to 1400, between the count box at 1390 and the first pipe label at 1401.
int multihoop_number_box(int row) {
  return 1390 + row;
}
int multihoop_position_box(int row) {
  return 1362 + row;
}
int multihoop_dwell_box(int row) {
  // Rows 1 to 9 take 1354 to 1362. Row 10 would fall on 1363, which is the position box of row 1,
  // so it has 1373 instead, just past the last position box.
  return row == kHoopPageRows ? 1373 : 1353 + row;
}

std::unique_ptr<Dialog> make_multihoop_dialog(Session& session, int variant_switch,
                                              bool& save_on_calculate) {
  auto dialog = std::make_unique<Dialog>(kMultihoopDialog, "Multi-Hoop ");
  Dialog& d = *dialog;
  d.size = {597, 259};
  // The two blocks of labelled values at the left, the position table at
  // the right, the buttons along the bottom.
  for (std::size_t i = 0; i < kLeft.size(); ++i) {
    const int y = 12 + 20 * static_cast<int>(i);
    add_control(d, kLeft[i].label, ControlKind::label, "", 7, y + 2, 118, 10);
    add_control(d, kLeft[i].box, ControlKind::edit, "", 127, y, 55, 13);
    add_control(d, kRight[i].label, ControlKind::label, "", 192, y + 2, 88, 10);
    add_control(d, kRight[i].box, ControlKind::edit, "", 282, y, 55, 13);
  }
  add_control(d, 0, ControlKind::label, "Position Number", 350, 6, 62, 20);
  add_control(d, 0, ControlKind::label, "Position", 416, 6, 80, 20);
  add_control(d, 0, ControlKind::label, "Initial Dwell (Deg)", 500, 6, 90, 20);
  for (int row = 1; row <= kHoopPageRows; ++row) {
    const int y = 28 + 18 * (row - 1);
    add_control(d, multihoop_number_box(row), ControlKind::edit, "", 350, y, 40, 13);
    // The number is derived from page and row and is never read back, so it cannot be edited.
    d.at(multihoop_number_box(row)).read_only = true;
    add_control(d, multihoop_position_box(row), ControlKind::edit, "", 416, y, 78, 13);
    add_control(d, multihoop_dwell_box(row), ControlKind::edit, "", 500, y, 78, 13);
  }
  add_control(d, multihoop_id::open, ControlKind::button, "Open", 7, 232, 50, 14);
  add_control(d, multihoop_id::save, ControlKind::button, "Save", 62, 232, 50, 14);
  add_control(d, multihoop_id::calculate, ControlKind::default_button, "Calculate", 117, 232, 50,
              14);
  add_control(d, multihoop_id::page_down, ControlKind::button, "Pg Dn", 350, 215, 50, 14);
  add_control(d, multihoop_id::page_up, ControlKind::button, "Pg Up ", 405, 215, 50, 14);
  add_control(d, multihoop_id::help, ControlKind::button, "Help", 472, 232, 50, 14);
  add_control(d, multihoop_id::cancel, ControlKind::button, "Cancel", 528, 232, 50, 14);

  // The handlers run after this function has returned and hold references to the session and to
  // the caller's flag, so both must outlive the dialog. The variant is copied.
  d.on_init = [&session, variant_switch](Dialog& dlg) {
    init_dialog(session, dlg, variant_switch);
  };
  // Cleared here so that a cancelled dialog leaves it false; only Calculate sets it.
  save_on_calculate = false;
  d.on_command = [&session, &save_on_calculate](Dialog& dlg, int id, int notification) {
    // Other notifications, such as those from editing a box, are ignored; values are picked up
    // when a button asks for them.
    if (notification != platform::notify::clicked) return;
    command(session, dlg, id, save_on_calculate);
  };
  return dialog;
}

}  // namespace wyndra
