#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/record_reader.h"

namespace wyndra {

inline constexpr std::size_t kMaterialNameLength = 82;
inline constexpr std::size_t kMaterialColumnLength = 20;
inline constexpr int kMaterialColumns = 15;  // columns A to O
inline constexpr int kMaterialSpareRecords = 10;

// Kinds of a material record, from column A.
inline constexpr int kBlankMaterial = 0;
inline constexpr int kFibre = 1;
inline constexpr int kResin = 2;
inline constexpr int kComposite = 3;
inline constexpr int kOtherMaterial = 4;

// One row of the material database. Texts are 8-bit and blank padded to
// their length; numbers stay text and are converted where they are used.
// The texts are held in place, so a table of many records is one block.
class MaterialRecord {
 public:
  int kind = kBlankMaterial;
  int material_class = 0;

  MaterialRecord() {
    name_.fill(' ');
    for (auto& column : columns_) column.fill(' ');
  }
  std::string_view name() const { return {name_.data(), name_.size()}; }
  // Column 'A'..'O' as it is stored.
  std::string_view column(char letter) const {
    const auto& text = columns_[static_cast<std::size_t>(letter - 'A')];
    return {text.data(), text.size()};
  }
  // Stores a text cut or blank padded to the length of its field.
  void set_name(std::string_view text) { fill(name_, text); }
  void set_column(char letter, std::string_view text) {
    fill(columns_[static_cast<std::size_t>(letter - 'A')], text);
  }

 private:
  template <std::size_t N>
  static void fill(std::array<char, N>& field, std::string_view text) {
    field.fill(' ');
    text.copy(field.data(), N);
  }
  std::array<char, kMaterialNameLength> name_;
  std::array<std::array<char, kMaterialColumnLength>, kMaterialColumns> columns_;
};

// The material database in memory, read at most once per run, and the
// choice of the material selection dialog.
struct MaterialDatabase {
  // Records 1..material_count are loaded; the table holds
  // material_count + kMaterialSpareRecords, the spare ones being the tube
  // stress analysis's. Empty when no table is allocated.
  std::vector<MaterialRecord> table;
  int material_count = 0;  // 0: not loaded since the program started
  int selected_resin = 0;  // table index chosen in the selection dialog, 0 none
  int selected_fibre = 0;
  // The most records a table is allocated for: the rows of a workbook's
  // sheet. A database beyond it is refused as a table that cannot be
  // allocated, rather than letting a file of many short lines take all
  // memory.
  std::size_t max_records = 65536;

  // The database text file while it is read (file channel 20), and its path.
  std::unique_ptr<RecordReader> csv_file;
  std::string csv_path;

  // Record i of the table, 1-based; nullptr outside the allocated table.
  MaterialRecord* record(int i) {
    return i >= 1 && static_cast<std::size_t>(i) <= table.size() ? &table[std::size_t(i - 1)]
                                                                 : nullptr;
  }
  const MaterialRecord* record(int i) const {
    return const_cast<MaterialDatabase*>(this)->record(i);
  }
};

// Sets record index to kind 0, class 0, a blank name and blank columns; an
// index outside the table changes nothing.
void clear_material_record(MaterialDatabase& database, int index);

// The kind of a record from its column A text, and its class from column B.
int material_kind_of(std::string_view column_a);
int material_class_of(int kind, std::string_view column_b);

}  // namespace wyndra
