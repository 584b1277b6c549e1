#pragma once

#include <array>
#include <string>

namespace wyndra {

struct Session;

inline constexpr int kFormwizFieldCapacity = 60;
inline constexpr int kFormwizSheetRows = 18;  // fields the sheet shows
inline constexpr int kFormwizValueWidth = 20;

// Field types of the Formwiz field table.
inline constexpr int kFieldReal = 1;
inline constexpr int kFieldInteger = 2;
inline constexpr int kFieldInfo = 3;
inline constexpr int kFieldSelect = 4;

// One field of the parameter sheet. The value is kept only as text, so a
// real read back has single precision.
struct FormwizField {
  int type = 0;
  int label = 0;           // catalogue message of the label
  std::string value_text;  // kFormwizValueWidth characters, left-adjusted
  float lower = 0;
  float upper = 0;
};

// Option boxes of the sheet, in the order of formwiz_option_boxes.
inline constexpr int kOptionTwoAxis = 0;
inline constexpr int kOptionNonGeodesic = 1;
inline constexpr int kOptionJoiningPath = 2;

// The designers of shaped parts (elbow, flat plate, spar), a layer above the
// dispatcher: the shell fills this table, and an empty entry says the design
// is not available.
struct ShapedDesigners {
  void (*elbow_design)(Session&, std::string& name, int& name_length, int batch,
                       int& status) = nullptr;
  void (*plate_parametric)(Session&, std::string& name, int& name_length, int batch,
                           int& status) = nullptr;
  void (*spar_winding)(Session&) = nullptr;
};

// The Formwiz framework's shared state: the one field table, the sheet's
// settings and what the dispatcher and the batch run pass between designs.
struct FormwizState {
  std::array<FormwizField, kFormwizFieldCapacity> fields{};
  int field_count = 0;
  int value_width = kFormwizValueWidth;

  int formwiz_kind = 0;         // which design opens the sheet (title, help, option boxes)
  int formwiz_fields_read = 0;  // 1 once Write or Calculate took over a field
  std::array<int, 3> formwiz_option_boxes{};

  // Set by a design run from a batch list that could not read, save or
  // generate; the batch run then leaves the design out of its control file.
  int batch_error_flag = 0;
  // Set by a generator once it has written the design's payout file (named by
  // payout_file_name) or control file; the dispatcher opens a result only
  // when it is set.
  bool result_written = false;
  // "Now NC Post-Process from main menu" is shown once per run.
  bool post_process_hint_shown = false;
  ShapedDesigners shaped_designers;
};

}  // namespace wyndra
