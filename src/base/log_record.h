#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "base/edit_format.h"

namespace wyndra {

struct Session;

// A list-directed record: one leading blank, the text, then each integer in
// a field of 12 and each real in a field of 25, as gfortran lays out a
// list-directed write.
std::string list_directed_record(std::string_view text,
                                 std::initializer_list<FormatValue> values = {});

// Writes a list-directed record to the log: one leading blank, the text, then
// each integer in a field of 12 and each real in a field of 25, as gfortran
// lays out a list-directed write.
void log_record(Session& session, std::string_view text,
                std::initializer_list<FormatValue> values = {});

}  // namespace wyndra
