/*
 * Checks the table of design parameters and the sheet that edits it. The table keeps values as
 * text: fields are added with a type and a range, read back as numbers, and shown row by row in
 * the dialog. A sheet test resets the table, adds fields, sets the kind of design, queues a script
 * and then runs the sheet, which returns the button that closed it. What the user changed is then
 * read from the same session state that the fixture's reference names.
 */
#include "designs/axisymmetric/framework/formwiz_sheet.h"

#include <gtest/gtest.h>

#include <climits>
#include <stdexcept>
#include <string>

#include "base/catalogue.h"
#include "design_bench.h"
#include "designs/axisymmetric/framework/formwiz_fields.h"

namespace wyndra {
namespace {

using testing::DesignBench;

// The base class is constructed first, so the session exists when the reference is bound to it.
class FormwizSheetTest : public DesignBench {
 protected:
  FormwizState& fw = session.designs.formwiz;
  // The value goes in the real argument and the integer one stays 0; add_int does the reverse. 409
  // and 416 are the message numbers of the field names. A failing ASSERT leaves the helper, not
  // the test.
  void add_real(float value, float lower = 0, float upper = 100) {
    int status = 0;
    formwiz_add_field(fw, 409, kFieldReal, lower, upper, value, 0, status);
    ASSERT_EQ(status, 0);
  }
  void add_int(int value, float lower, float upper) {
    int status = 0;
    formwiz_add_field(fw, 416, kFieldInteger, lower, upper, 0, value, status);
    ASSERT_EQ(status, 0);
  }
};

TEST_F(FormwizSheetTest, TableHoldsSixtyFieldsAsText) {
  formwiz_reset_fields(fw);
  for (int i = 0; i < kFormwizFieldCapacity; ++i) add_real(1.0f);
  int status = 0;
  // One field more than the table holds is refused with -1, and the count stays as it was.
  formwiz_add_field(fw, 1, kFieldReal, 0, 1, 5.0f, 0, status);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(fw.field_count, kFormwizFieldCapacity);
  EXPECT_EQ(fw.fields[0].value_text, "1.000000            ");

  formwiz_reset_fields(fw);
  // 0.1 as a double differs from 0.1f, so the exact comparison below holds only if the value was
  // narrowed.
  formwiz_add_real8_field(fw, 1, 0, 1, 0.1, status);  // kept in single precision
  float real = 0;
  int integer = 0;
  formwiz_get_field(fw, 1, real, integer, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(real, 0.1f);
}

TEST_F(FormwizSheetTest, ReadingFieldsBack) {
  struct Case {
    int type;
    const char* text;
    int status;
    float real;
    int integer;
  };
  // -3 and -7 are the values put in before the call: an output that still has them was not
  // written. "12." sets the real alone, "42" the integer alone, and "abc" neither, with status -1.
  const Case cases[] = {
      {kFieldReal, "12.", 0, 12.0f, -7},    {kFieldReal, "1.5E+02", 0, 150.0f, -7},
      {kFieldReal, "abc", -1, -3.0f, -7},   {kFieldInteger, "42", 0, -3.0f, 42},
      {kFieldInfo, "*Info*", 0, -3.0f, -7}, {kFieldSelect, "*SELECT*", 0, -3.0f, -7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    formwiz_reset_fields(fw);
    int status = 0;
    formwiz_add_field(fw, 1, c.type, 0, 1, 0, 0, status);
    // Written straight into the table, past the formatting done when a field is added, so that odd
    // text can be tried.
    fw.fields[0].value_text = formwiz_value_text(c.text);
    float real = -3.0f;
    int integer = -7;
    formwiz_get_field(fw, 1, real, integer, status);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(real, c.real);
    EXPECT_EQ(integer, c.integer);
  }
  float real = -3.0f;
  int integer = -7;
  // Starts at a value the call does not give, so that 0 shows it was set. Fields count from 1 and
  // the table holds one, so 0 and 2 lie on either side of it: both are passed over without an
  // error.
  int status = 5;
  for (int index : {0, 2}) {
    formwiz_get_field(fw, index, real, integer, status);
    EXPECT_EQ(status, 0);
  }
  EXPECT_EQ(real, -3.0f);
  EXPECT_EQ(integer, -7);
}

// A sheet with a field it cannot take reports each such field by name and
// stays open, its table untouched; once every field reads, Write takes them
// all in their normal form.
TEST_F(FormwizSheetTest, WriteReportsEachFieldItCannotTakeAndStaysOpen) {
  formwiz_reset_fields(fw);
  add_real(1.0f);
  add_real(2.0f);
  add_int(0, -1, 1);
  add_real(3.0f);
  add_real(4.0f);
  fw.formwiz_kind = 2;
  const std::string real_field = get_message_utf8(session, 409);
  const std::string integer_field = get_message_utf8(session, 416);
  host.dialog_host.queue([&](platform::Dialog& d) {
    EXPECT_EQ(d.text(formwiz_row_edit(1)), "1.000000");  // shown without its padding
    // Row 1 is good. Row 2 is no number, row 3 lies above its limit of 1, row 4 above 100, and row
    // 5 holds two numbers in one text.
    const std::pair<int, const char*> typed[] = {
        {1, "5"}, {2, "abc"}, {3, "2"}, {4, "250"}, {5, "0.000000    50"}};
    for (const auto& [row, text] : typed) d.user_set_text(formwiz_row_edit(row), text);
    d.user_click(kSheetWriteParams);
    EXPECT_FALSE(d.ended());
    // Only the four refused rows are typed again; row 1 must still hold the 5 from the first
    // attempt.
    for (const auto& [row, text] :
         {std::pair<int, const char*>{2, "2.5"}, {3, "-1"}, {4, "99"}, {5, "50"}})
      d.user_set_text(formwiz_row_edit(row), text);
    d.user_click(kSheetWriteParams);
  });
  EXPECT_EQ(run_formwiz_sheet(session), kSheetWriteParams);
  // One click reports all four in row order, so a bad field does not stop the check of those after
  // it. The second click adds no box.
  const std::vector<std::string> expected_boxes{
      real_field + ": \"abc\" is not a number",
      integer_field + ": Value out of range      -1 :       1",
      real_field + ": Value out of range     0.000000     :     100.0000    ",
      real_field + ": \"0.000000    50\" is not a number"};
  std::vector<std::string> boxes;
  for (const auto& box : host.dialog_host.boxes) boxes.push_back(box.text);
  EXPECT_EQ(boxes, expected_boxes);
  EXPECT_EQ(fw.formwiz_fields_read, 1);
  // Reals come back with seven significant digits, so 5 becomes 5.000000 and 99 becomes 99.00000;
  // integers stay plain.
  const std::vector<std::string> expected_texts{"5.000000", "2.500000", "-1", "99.00000",
                                                "50.00000"};
  for (std::size_t i = 0; i < expected_texts.size(); ++i)
    EXPECT_EQ(fw.fields[i].value_text, formwiz_value_text(expected_texts[i])) << "row " << i + 1;
}

TEST_F(FormwizSheetTest, RowsBeyondTheTableAreHiddenAndTheLastThreeReadOnly) {
  formwiz_reset_fields(fw);
  // Each value is its row less one, so row 16 shows 15.
  for (int i = 0; i < 16; ++i) add_real(static_cast<float>(i));
  fw.formwiz_kind = 2;
  host.dialog_host.queue([](platform::Dialog& d) {
    EXPECT_EQ(d.title(), "Formwiz : Pipe/Cylinder Winding");
    EXPECT_EQ(d.at(kSheetTitle).caption, "Formwiz : Pipe/Cylinder Winding");
    EXPECT_EQ(d.at(kSheetCalculate).caption, "Calculate");
    EXPECT_EQ(d.at(formwiz_row_label(1)).caption, "Cylinder Radius");
    EXPECT_TRUE(d.at(formwiz_row_edit(16)).visible);
    EXPECT_FALSE(d.at(formwiz_row_edit(16)).enabled);
    EXPECT_EQ(d.text(formwiz_row_edit(16)), "15.00000");
    EXPECT_FALSE(d.at(formwiz_row_edit(17)).visible);
    EXPECT_FALSE(d.at(1202).visible);
    EXPECT_FALSE(d.at(kSheetTwoAxis).enabled);
    d.user_set_text(formwiz_row_edit(16), "99");
    d.user_click(kSheetCalculate);
  });
  EXPECT_EQ(run_formwiz_sheet(session), kSheetCalculate);
  // The 99 typed into the read-only row must not reach the table.
  EXPECT_EQ(fw.fields[15].value_text, "15.00000            ");
}

// The sheet's rows are 1 to 18: each names a label and an edit the sheet
// holds; a script naming another row (a 27th) is refused by its number,
// never read past the sheet's tables.
TEST_F(FormwizSheetTest, ARowBeyondTheSheetIsRefusedByItsNumber) {
  formwiz_reset_fields(fw);
  const auto sheet = make_formwiz_sheet(session);
  for (int row = 1; row <= kFormwizSheetRows; ++row) {
    EXPECT_EQ(sheet->at(formwiz_row_label(row)).kind, platform::ControlKind::label) << row;
    EXPECT_EQ(sheet->at(formwiz_row_edit(row)).kind, platform::ControlKind::edit) << row;
  }
  // 0 and 19 are the nearest rows outside the range. With INT_MAX, adding an offset before the
  // check would overflow.
  for (const int row : {0, -1, 19, 27, INT_MIN, INT_MAX}) {
    SCOPED_TRACE(row);
    const std::string refusal =
        "Form-wiz sheet has no row " + std::to_string(row) + " (rows 1 to 18)";
    // Label and edit lookups must refuse alike. An exception of another type is not caught here
    // and fails the test.
    for (int (*control)(int) : {&formwiz_row_label, &formwiz_row_edit}) {
      try {
        control(row);
        ADD_FAILURE() << "row accepted";
      } catch (const std::out_of_range& e) {
        EXPECT_EQ(e.what(), refusal);
      }
    }
  }
}

TEST_F(FormwizSheetTest, JoiningPathBox) {
  formwiz_reset_fields(fw);
  for (int i = 0; i < 12; ++i) add_real(1.0f);
  // For this kind the joining path is ticked and greyed, so the user cannot take it off.
  fw.formwiz_kind = 4;
  host.dialog_host.queue([](platform::Dialog& d) {
    EXPECT_TRUE(d.checked(kSheetJoiningPath));
    EXPECT_FALSE(d.at(kSheetJoiningPath).enabled);
    d.user_click(kSheetCancel);
  });
  EXPECT_EQ(formwiz_action(run_formwiz_sheet(session)), kActionCancel);

  // A dome vessel switching the joining path on greys row 4 and the
  // non-geodesic box, which opening with the flag set does not.
  fw.formwiz_kind = 1;
  fw.formwiz_option_boxes = {0, 1, 0};
  host.dialog_host.queue([](platform::Dialog& d) {
    EXPECT_TRUE(d.at(formwiz_row_edit(9)).enabled);
    d.user_check(kSheetJoiningPath, true);
    EXPECT_FALSE(d.at(formwiz_row_edit(4)).enabled);
    EXPECT_FALSE(d.at(formwiz_row_edit(9)).enabled);
    EXPECT_FALSE(d.at(kSheetNonGeodesic).enabled);
    EXPECT_TRUE(d.at(formwiz_row_edit(11)).enabled);
    d.user_click(kSheetReadParams);
  });
  EXPECT_EQ(formwiz_action(run_formwiz_sheet(session)), kActionReadParams);
  // Ticking the joining path sets the third flag and clears the second, and the flags are stored
  // even though the sheet was left by Read.
  EXPECT_EQ(fw.formwiz_option_boxes, (std::array<int, 3>{0, 0, 1}));
  fw.formwiz_option_boxes = {0, 0, 1};
  host.dialog_host.queue([](platform::Dialog& d) {
    EXPECT_TRUE(d.at(formwiz_row_edit(4)).enabled);
    EXPECT_TRUE(d.at(kSheetNonGeodesic).enabled);
    d.user_click(kSheetCancel);
  });
  run_formwiz_sheet(session);
  // Covers the three sheets run in this test.
  EXPECT_TRUE(host.dialog_host.faults.empty());
}

}  // namespace
}  // namespace wyndra
