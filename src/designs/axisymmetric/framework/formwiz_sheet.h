#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/dialog_model.h"

namespace wyndra {

struct Session;

inline constexpr int kFormwizSheet = 171;

// Buttons that close the sheet.
inline constexpr int kSheetCancel = 2;
inline constexpr int kSheetReadParams = 1123;
inline constexpr int kSheetWriteParams = 1124;
inline constexpr int kSheetCalculate = 1129;
inline constexpr int kSheetHelp = 1055;
// Option boxes and the title line.
inline constexpr int kSheetTwoAxis = 1199;
inline constexpr int kSheetNonGeodesic = 1200;
inline constexpr int kSheetJoiningPath = 1201;
inline constexpr int kSheetTitle = 1190;

// What a design does after the sheet closed.
inline constexpr int kActionReadParams = 1;
inline constexpr int kActionWrite = 2;
inline constexpr int kActionCalculate = 3;
inline constexpr int kActionCancel = -1;
inline constexpr int kActionOther = -2;

// Label and edit control of sheet row 1..18; std::out_of_range, naming the
// row, for another.
int formwiz_row_label(int row);
int formwiz_row_edit(int row);

// The Formwiz sheet over the session's field table, for formwiz_kind.
std::unique_ptr<platform::Dialog> make_formwiz_sheet(Session& session);

// Shows the sheet modally; the id of the button that closed it.
int run_formwiz_sheet(Session& session);

// The design's action for the button that closed the sheet.
int formwiz_action(int button);

// The text of a row's label message as refusals name the field, without
// trailing blanks; empty for no label (0).
std::string sheet_label(Session& session, int label);

// The sheet's range test of a row: true when the value lies in lower..upper
// (an integer row's bounds rounded), else false after "Value out of range",
// named by the row's label message as a typed value is: "Cylinder Radius:
// Value out of range ...".
bool sheet_real_in_range(Session& session, int label, float value, float lower, float upper);
bool sheet_integer_in_range(Session& session, int label, int value, float lower, float upper);
// The same for a field no sheet row shows, named by its caption.
bool named_real_in_range(Session& session, std::string_view name, double value, float lower,
                         float upper);
bool named_integer_in_range(Session& session, std::string_view name, int value, int lower,
                            int upper);
// "Value out of range lower : upper", as the sheet words it.
std::string real_range_text(float lower, float upper);
// The same message for a real value a design finds it cannot use.
void refuse_real_out_of_range(Session& session, int label, float lower, float upper);

}  // namespace wyndra
