#pragma once

#include "designs/axisymmetric/framework/formwiz_state.h"

namespace wyndra {

// Empties the field table before a design adds its fields.
void formwiz_reset_fields(FormwizState& formwiz);

// Appends a field: a real (type 1) shows real_value, an integer (type 2)
// int_value, an info or select field its marker. status -1 when the table is
// full, -2 when the value cannot be written; the table is then unchanged.
void formwiz_add_field(FormwizState& formwiz, int label, int type, float lower, float upper,
                       float real_value, int int_value, int& status);
// The same for a double value; the field is always a real.
void formwiz_add_real8_field(FormwizState& formwiz, int label, float lower, float upper,
                             double real_value, int& status);

// Reads field index (from 1) back as a number into real_value (type 1) or
// int_value (type 2). An index outside the table or an info or select field
// changes nothing and gives status 0; a text that does not read keeps the
// caller's value and gives the reader's status (-1 for a text without digits).
void formwiz_get_field(const FormwizState& formwiz, int index, float& real_value, int& int_value,
                       int& status);

// The value text of a field, left-adjusted and blank-padded to the value width.
std::string formwiz_value_text(const std::string& text);

}  // namespace wyndra
