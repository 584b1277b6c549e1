#pragma once

#include <string>
#include <string_view>

namespace wyndra {

// Whether a number's text reads back (free form) as the value. A value a
// single-precision field gave (one a float holds exactly) reads back as
// itself when the text gives the same float.
bool reads_back_as(std::string_view text, double value);

// The shortest text that reads back as the value, in fixed form where that
// is not long: "0.0005", "1e-300"; a float's own digits for a value a float
// holds exactly.
std::string shortest_text(double value);

// The edit format's text of a real without its leading blanks: "0.001" for
// 0.0005 in "(F10.3)"; empty where the format gives none.
std::string fixed_text(std::string_view format, double value);

// A real as a dialog's box shows it: the edit format's text without its
// leading blanks when that reads back as the value, else shortest_text. A
// box shown and read back then gives the value it was given: a radius of
// 0.0005 from a file is not taken as the 0.001 that "(F10.3)" shows, nor
// 1e-300 as 0.
std::string box_text(std::string_view format, double value);

}  // namespace wyndra
