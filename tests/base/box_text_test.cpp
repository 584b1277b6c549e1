#include "base/box_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/free_form.h"
#include "base/header_field.h"

namespace wyndra {
namespace {

// A box keeps the format's text where it reads back as the value, else the
// whole value; either way the text reads back as what was shown.
TEST(BoxText, ShowsWhatReadsBackAsTheValue) {
  const struct {
    const char* format;
    double value;
    const char* shown;
  } cases[] = {
      {"(F10.3)", 2.5, "2.500"},
      {"(F10.3)", -150, "-150.000"},
      {"(F10.3)", 0.0005, "0.0005"},  // not the 0.001 of the format
      {"(F10.3)", 0.0004, "0.0004"},  // nor its 0.000
      {"(F10.3)", 1e-300, "1e-300"},
      {"(F10.3)", 100.1234, "100.1234"},
      {"(F10.3)", 1e12, "1e+12"},      // asterisks in the format
      {"(F0.3)", 0.1, ".100"},         // the nearest double to 0.1 reads back
      {"(F10.3)", 0.1f, "0.100"},      // a float's value, as a float
      {"(F10.3)", 0.0005f, "0.0005"},  // shown by its float's digits
      {"(f12.3)", 1.0 / 3, "0.3333333333333333"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    const std::string text = box_text(c.format, c.value);
    EXPECT_EQ(text, c.shown);
    double back = 0;
    ASSERT_EQ(parse_free_form(text, back), ReadStatus::ok);
    if (static_cast<double>(static_cast<float>(c.value)) == c.value)
      EXPECT_EQ(static_cast<float>(back), static_cast<float>(c.value));
    else
      EXPECT_EQ(back, c.value);
  }
}

// A field read back keeps a value within a part in a thousand: one it rounds
// further, or to 0, is refused by its label.
TEST(StoredField, RefusesAValueItsFieldWouldChange) {
  EXPECT_EQ(stored_field_fault("Radius", "(F10.3)", 50.25), "");
  EXPECT_EQ(stored_field_fault("Radius", "(F10.3)", 0), "");
  EXPECT_EQ(stored_field_fault("Radius", "(F10.3)", 123.4567), "");
  EXPECT_EQ(stored_field_fault("Radius", "(F10.3)", -2.0005), "");
  EXPECT_EQ(stored_field_fault("Radius", "(F10.3)", 0.0125),
            "Radius: 0.0125 is held as 0.013 in its field (F10.3)");
  EXPECT_EQ(stored_field_fault("Radius", "(F10.3)", 0.0004),
            "Radius: 0.0004 is held as 0.000 in its field (F10.3)");
  EXPECT_EQ(stored_field_fault("Radius", "(F10.3)", 0.0005),
            "Radius: 0.0005 is held as 0.001 in its field (F10.3)");
  EXPECT_EQ(stored_field_fault("Radius", "(F10.3)", 1e7),
            "Radius: Value out of range -99999.999 : 999999.999");
}

}  // namespace
}  // namespace wyndra
