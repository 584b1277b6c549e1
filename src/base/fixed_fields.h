#pragma once

#include <optional>
#include <string_view>

namespace wyndra {

// Numbers read from fixed columns of a record as a Fortran edit format reads
// them (Fw.d, Ew.d, Iw): blanks inside the field are ignored, an all-blank
// field is 0, columns past the end of the record count as blanks, and a real
// without a decimal point takes d implied decimals. column is 1-based.
// nullopt when the field holds anything else.
std::optional<double> read_real_field(std::string_view record, int column, int width, int decimals);
std::optional<long long> read_int_field(std::string_view record, int column, int width);

}  // namespace wyndra
