#pragma once

#include <string_view>

namespace wyndra {

// Whether a word of the line is an infinity written out ("inf", "-Infinity"),
// a repeat count before it allowed ("2*inf").
bool writes_infinity(std::string_view line);

// Whether a value read from text is an infinity the text did not write: a
// number past a double's range, as 1e400 or -1e400, which reads as one.
bool read_beyond_range(std::string_view text, double value);

}  // namespace wyndra
