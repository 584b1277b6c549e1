/*
 * Keeps the values of a design's sheet as fixed-width text and turns them back into numbers. The
 * adding functions format a value and hand the text to a shared append step, which refuses or
 * stores it and gives the status. Reading parses the stored text again, so a real comes back with
 * the seven significant digits of its format, not with the full precision of the caller's number.
 * Fields are found by position from 1, so they must be read in the order they were added.
 */
#include "designs/axisymmetric/framework/formwiz_fields.h"

#include <optional>
#include <string>

#include "base/edit_format.h"
#include "base/free_form.h"

namespace wyndra {
namespace {

constexpr int kTableFull = -1;
constexpr int kWriteFailed = -2;
constexpr int kReadEnd = -1;
constexpr int kReadError = 1;

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// Both refusals come before the count moves, so a refused field leaves no half-filled entry. A
// full table is reported first, even if the text is missing as well.
int add(FormwizState& formwiz, int label, int type, float lower, float upper,
        const std::optional<std::string>& text) {
  if (formwiz.field_count >= kFormwizFieldCapacity) return kTableFull;
  if (!text) return kWriteFailed;
  FormwizField& field = formwiz.fields[static_cast<std::size_t>(formwiz.field_count)];
  ++formwiz.field_count;
  field.type = type;
  field.label = label;
  field.value_text = formwiz_value_text(*text);
  field.lower = lower;
  field.upper = upper;
  return 0;
}

}  // namespace

std::string formwiz_value_text(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  std::string adjusted = first == std::string::npos ? std::string() : text.substr(first);
  // This pads a short text and also cuts a long one. A text of blanks gives a full width of
  // blanks.
  adjusted.resize(kFormwizValueWidth, ' ');
  return adjusted;
}

void formwiz_reset_fields(FormwizState& formwiz) {
  formwiz.field_count = 0;
  formwiz.value_width = kFormwizValueWidth;
}

void formwiz_add_field(FormwizState& formwiz, int label, int type, float lower, float upper,
                       float real_value, int int_value, int& status) {
  std::optional<std::string> text;
  switch (type) {
    case kFieldInteger:
      text = format_int("(I15)", int_value);
      break;
    case kFieldReal:
      text = format_real("(G15.7)", static_cast<double>(real_value));
      break;
    case kFieldInfo:
      text = "*Info*";
      break;
    case kFieldSelect:
      text = "*SELECT*";
      break;
    default:
      text = "********";
      break;
  }
  status = add(formwiz, label, type, lower, upper, text);
}

void formwiz_add_real8_field(FormwizState& formwiz, int label, float lower, float upper,
                             double real_value, int& status) {
  // Kept as a single-precision rendering like every other real field.
  const auto text = format_real("(G15.7)", static_cast<double>(static_cast<float>(real_value)));
  status = add(formwiz, label, kFieldReal, lower, upper, text);
}

void formwiz_get_field(const FormwizState& formwiz, int index, float& real_value, int& int_value,
                       int& status) {
  status = 0;
  if (index < 1 || index > formwiz.field_count) return;
  const FormwizField& field = formwiz.fields[static_cast<std::size_t>(index - 1)];
  if (field.type != kFieldReal && field.type != kFieldInteger) return;

  // A trailing "." or letters after the last digit are not part of the number.
  std::string text = field.value_text;
  text.resize(kFormwizValueWidth, ' ');
  // Blanks out everything behind the last digit: "12.5 mm" becomes "12.5", "100." becomes "100",
  // and a text without digits becomes all blanks.
  for (std::size_t i = text.size(); i > 0 && !is_digit(text[i - 1]); --i) text[i - 1] = ' ';

  const std::size_t last = text.find_last_not_of(' ');
  ReadStatus read;
  if (field.type == kFieldReal) {
    // Parsed into a copy, so a failed read cannot disturb the caller's value.
    float value = real_value;
    read = parse_free_form(
        std::string_view(text).substr(0, last == std::string::npos ? 1 : last + 1), value);
    if (read == ReadStatus::ok) real_value = value;
  } else {
    int value = int_value;
    read = parse_free_form(text, value);
    if (read == ReadStatus::ok) int_value = value;
  }
  if (read == ReadStatus::end_of_file) status = kReadEnd;
  if (read == ReadStatus::error) status = kReadError;
}

}  // namespace wyndra
