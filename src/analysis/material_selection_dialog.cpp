/*
 * Lets the user choose one fibre and one resin from the loaded database and stores their table
 * indices in it. A type combo filters a description list, and the list's selected item decides
 * which record fills the edits. The index travels inside the item's own text: list_item writes it
 * and selected_index reads it back, so the two must change together. Until OK the database stays
 * untouched; OK also writes the typed roving width into the chosen fibre.
 */
#include <charconv>
#include <string>
#include <vector>

#include "analysis/material_dialogs.h"
#include "analysis/material_text.h"
#include "base/edit_format.h"
#include "base/session.h"
#include "platform/text_encoding.h"

namespace wyndra {
namespace {

using platform::ControlKind;
using platform::place;
using platform::Rect;

enum Id {
  kRovingType = 1346,
  kRovingList = 1048,
  kResinType = 1347,
  kResinList = 1049,
  kTex = 1057,
  kFibreDensity = 1001,
  kRovingWidth = 1002,
  kModulus = 1015,
  kStrength = 1016,
  kElongation = 1017,
  kFilaments = 1044,
  kFilamentDiameter = 1007,
  kResinDensity = 1008,
  kStatic = -1,
};

constexpr std::size_t kRovingWidthTyped = 127;  // characters of 1002 taken
constexpr int kMaxListedIndex = 9999;           // four digits in a list item

// Roving types and resin types in list order; the row + 1 is the class.
const std::vector<std::string> kRovingTypes{"Glass", "Carbon", "Aramid", "Other"};
// The order has to match the numbers of material_class_of: Polyester 1, Epoxy 2, the rest 3.
const std::vector<std::string> kResinTypes{"Polyester", "Epoxy", "Other"};

// "[  12]  name": the record's table index in four digits, then its name.
std::string list_item(int index, const MaterialRecord& record) {
  // A number that does not fit four digits would become "****", which selected_index reads as 0;
  // fill_list stops at 9999, so this does not arise there.
  return "[" + format_int("(I4)", index).value_or("****") + "]  " +
         platform::latin1_to_utf8(without_trailing_blanks(record.name()));
}

// The index in the selected item of a description list, 0 when there is
// none or it does not read.
int selected_index(const platform::Dialog& d, int id) {
  const platform::Control& c = d.at(id);
  if (c.selection < 0 || c.selection >= static_cast<int>(c.items.size())) return 0;
  const std::string& item = c.items[static_cast<std::size_t>(c.selection)];
  // Guarantees the bracket and the four characters behind it, which the view below takes without a
  // check of its own.
  if (item.size() < 5 || item[0] != '[') return 0;
  std::string_view digits(item.data() + 1, 4);
  while (!digits.empty() && digits.front() == ' ') digits.remove_prefix(1);
  int index = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
  // The four characters must be read to the end: "  12" gives 12 after its blanks are dropped,
  // while "12 4" gives 0 rather than 12.
  if (ec != std::errc() || end != digits.data() + digits.size()) return 0;
  return index;
}

// Column text for an edit: the stored text without its padding.
std::string column_text(const MaterialRecord& record, char column) {
  // The table holds Latin-1 and the dialog takes UTF-8; accept converts the other way.
  return platform::latin1_to_utf8(without_trailing_blanks(record.column(column)));
}

// Refills a description list with the records of a kind and class, selects
// the first and shows it.
void fill_list(const Session& session, platform::Dialog& d, int list, int kind, int material_class,
               void (*show)(const Session&, platform::Dialog&, int)) {
  const MaterialDatabase& database = session.analysis.materials;
  std::vector<std::string> items;
  const int last = std::min(database.material_count, kMaxListedIndex);
  for (int i = 1; i <= last; ++i) {
    const MaterialRecord* record = database.record(i);
    if (record && record->kind == kind && record->material_class == material_class)
      items.push_back(list_item(i, *record));
  }
  // Taken before the items are moved out of the vector, whose contents cannot be relied on
  // afterwards.
  const bool any = !items.empty();
  d.set_items(list, std::move(items));
  // -1 leaves nothing selected, and selected_index then gives 0, which accept stores as no choice.
  d.set_selection(list, any ? 0 : -1);
  if (any) show(session, d, selected_index(d, list));
}

void accept(Session& session, platform::Dialog& d) {
  MaterialDatabase& database = session.analysis.materials;
  database.selected_resin = selected_index(d, kResinList);
  database.selected_fibre = selected_index(d, kRovingList);
  // The bound is material_count, not the table's size, so an index cannot reach the spare records
  // behind the loaded ones.
  if (MaterialRecord* fibre =
          database.selected_fibre > 0 && database.selected_fibre <= database.material_count
              ? database.record(database.selected_fibre)
              : nullptr) {
    const std::string typed = platform::utf8_to_latin1(d.text(kRovingWidth));
    fibre->set_column('K', std::string_view(typed).substr(0, kRovingWidthTyped));
  }
  d.end(platform::id_ok);
}

}  // namespace

platform::Dialog make_material_selection_dialog(Session& session) {
  platform::Dialog d(kMaterialSelectionDialog, "Material Selection");
  const auto add = [&d](int id, ControlKind kind, std::string caption, Rect where) {
    d.add({.id = id, .kind = kind, .caption = std::move(caption), .place = where});
  };
  add(kStatic, ControlKind::group_box, "Roving", place(7, 4, 306, 118));
  add(kStatic, ControlKind::label, "Roving Type", place(14, 20, 82, 9));
  add(kRovingType, ControlKind::combo_box, "", place(98, 18, 100, 60));
  add(kStatic, ControlKind::label, "Roving Description", place(14, 36, 82, 9));
  add(kRovingList, ControlKind::combo_box, "", place(98, 34, 208, 60));
  struct Field {
    int id;
    const char* caption;
  };
  const Field fields[] = {{kTex, "Tex [g/km]"},
                          {kFibreDensity, "Density [g/cm3]"},
                          {kRovingWidth, "Roving Width [mm]"},
                          {kModulus, "Modulus [N/m2]"},
                          {kStrength, "Tensile Strength [N/m2]"},
                          {kElongation, "Elongation [%]"},
                          {kFilaments, "Number of Filaments"},
                          {kFilamentDiameter, "Filament Dia. [micron]"}};
  for (int i = 0; i < 8; ++i) {
    // Two fields to a row: the sixth (i = 5) lands at x = 164, y = 54 + 2 * 16 = 86.
    const int y = 54 + (i / 2) * 16;
    const int x = i % 2 == 0 ? 14 : 164;
    add(kStatic, ControlKind::label, fields[i].caption, place(x, y + 2, 82, 9));
    add(fields[i].id, ControlKind::edit, "", place(x + 84, y, i % 2 == 0 ? 60 : 62, 12));
    // Only the roving width can be edited, and it is the only one of these edits that accept
    // reads.
    d.at(fields[i].id).enabled = fields[i].id == kRovingWidth;
  }
  add(kStatic, ControlKind::group_box, "Resin", place(7, 128, 306, 66));
  add(kStatic, ControlKind::label, "Resin Type", place(14, 142, 82, 9));
  add(kResinType, ControlKind::combo_box, "", place(98, 140, 100, 48));
  add(kStatic, ControlKind::label, "Resin Description", place(14, 158, 82, 9));
  add(kResinList, ControlKind::combo_box, "", place(98, 156, 208, 48));
  add(kStatic, ControlKind::label, "Density [g/cm3]", place(14, 176, 82, 9));
  add(kResinDensity, ControlKind::edit, "", place(98, 174, 60, 12));
  d.at(kResinDensity).enabled = false;
  add(platform::id_ok, ControlKind::default_button, "OK", place(200, 202, 50, 14));
  add(platform::id_cancel, ControlKind::button, "Cancel", place(256, 202, 50, 14));

  // The handlers keep a reference to the session, which must outlive the dialog; the dialog itself
  // comes in as an argument, so returning d by value leaves no handler pointing at the local.
  d.on_init = [&session](platform::Dialog& dlg) { material_selection_dialog_init(session, dlg); };
  d.on_command = [&session](platform::Dialog& dlg, int id, int notification) {
    material_selection_dialog_proc(session, dlg, id, notification);
  };
  return d;
}

void material_selection_dialog_init(Session& session, platform::Dialog& d) {
  d.set_items(kRovingType, kRovingTypes);
  d.set_selection(kRovingType, 0);
  d.set_items(kResinType, kResinTypes);
  d.set_selection(kResinType, 0);
  // The type rows must be selected before this, since they decide the class listed. Each type also
  // stands before its list, so the list is filled when its record is shown.
  for (const int id : {kRovingType, kRovingList, kResinType, kResinList})
    material_combo_changed(session, d, id);
}

void material_selection_dialog_proc(Session& session, platform::Dialog& d, int id,
                                    int notification) {
  switch (id) {
    case platform::id_ok:
      accept(session, d);
      return;
    case platform::id_cancel:
      d.end(platform::id_cancel);
      return;
    case kRovingType:
    case kRovingList:
    case kResinType:
    case kResinList:
      // Other notifications of the combos change nothing, so a list is not refilled, and its
      // selection reset, when no new row was chosen.
      if (notification == platform::notify::selection_changed)
        material_combo_changed(session, d, id);
      return;
    default:
      return;
  }
}

void material_combo_changed(Session& session, platform::Dialog& d, int id) {
  switch (id) {
    case kRovingType:
      // With no type selected, -1 + 1 gives class 0, which no fibre has, and the list becomes
      // empty.
      fill_list(session, d, kRovingList, kFibre, d.selection(kRovingType) + 1, show_fibre_record);
      return;
    case kResinType:
      fill_list(session, d, kResinList, kResin, d.selection(kResinType) + 1, show_resin_record);
      return;
    case kRovingList:
      show_fibre_record(session, d, selected_index(d, kRovingList));
      return;
    case kResinList:
      show_resin_record(session, d, selected_index(d, kResinList));
      return;
    default:
      return;
  }
}

void show_fibre_record(const Session& session, platform::Dialog& d, int index) {
  const MaterialDatabase& database = session.analysis.materials;
  // Index 0, from a list without a selection, leaves the edits as they are.
  if (index < 1 || index > database.material_count) return;
  const MaterialRecord* record = database.record(index);
  if (!record) return;
  const std::pair<int, char> shown[] = {
      {kTex, 'D'},      {kFibreDensity, 'E'}, {kRovingWidth, 'K'}, {kModulus, 'G'},
      {kStrength, 'F'}, {kElongation, 'H'},   {kFilaments, 'I'},   {kFilamentDiameter, 'J'}};
  for (const auto& [id, column] : shown) d.set_text(id, column_text(*record, column));
}

void show_resin_record(const Session& session, platform::Dialog& d, int index) {
  const MaterialDatabase& database = session.analysis.materials;
  if (index < 1 || index > database.material_count) return;
  // Resins keep their density in the same column E as fibres.
  if (const MaterialRecord* record = database.record(index))
    d.set_text(kResinDensity, column_text(*record, 'E'));
}

int run_material_selection_dialog(Session& session) {
  platform::Dialog d = make_material_selection_dialog(session);
  // The return value tells how the dialog ended; the choice itself is in the database.
  return session.host.dialogs().run_modal(d);
}

}  // namespace wyndra
