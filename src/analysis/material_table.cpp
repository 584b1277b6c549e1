/*
 * Trims stored texts and sorts materials into the kind and class numbers by which the selection
 * dialog filters its lists. A class number has a meaning only together with its kind.
 */
#include "analysis/material_table.h"
#include "analysis/material_text.h"

namespace wyndra {

// Drops spaces but not tabs; the result points into the caller's text, which must outlive it.
std::string_view without_trailing_blanks(std::string_view text) {
  const std::size_t end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

void clear_material_record(MaterialDatabase& database, int index) {
  if (MaterialRecord* record = database.record(index)) *record = MaterialRecord();
}

// Prefixes are matched with their case, and a blank column A gives kOtherMaterial, not
// kBlankMaterial.
int material_kind_of(std::string_view column_a) {
  const std::string_view a = without_trailing_blanks(column_a);
  if (a.starts_with("Fibre")) return kFibre;
  if (a.starts_with("Resin")) return kResin;
  if (a.starts_with("Compos")) return kComposite;
  return kOtherMaterial;
}

int material_class_of(int kind, std::string_view column_b) {
  const std::string_view b = without_trailing_blanks(column_b);
  switch (kind) {
    case kFibre:
      if (b.starts_with("Glass")) return 1;
      if (b.starts_with("Carbon")) return 2;
      if (b.starts_with("Aramid")) return 3;
      return 4;
    case kResin:
      if (b.starts_with("Polyester")) return 1;
      if (b.starts_with("Epoxy")) return 2;
      return 3;
    case kComposite:
      return b.starts_with("UD_Mate") ? 1 : 2;
    default:
      return 0;
  }
}

}  // namespace wyndra
