#pragma once

#include <span>

#include "base/session.h"
#include "base/text_output.h"
#include "base/warnings.h"
#include "designs/axisymmetric/framework/design_values.h"

namespace wyndra {

inline constexpr int kMsgParLineError = 208;    // "Error reading parametric file line xxxx"
inline constexpr int kMsgReadTextWindow = 694;  // "Error(s), Read text window"

// Reads a shaped design's values, one free-form read each, from a parameter
// file open after its tag. A value that is missing or does not read names
// its record (the tag is record 1) in the text window and ends in the
// warning to read it (after the warning beep when beep is set); false then.
template <class V>
bool read_shaped_values(Session& session, RecordReader& channel, V& values,
                        std::span<const DesignValue<V>> records, bool beep) {
  ListReader in(channel);
  int status = 0;
  const int count = read_par_values(in, values, records, status);
  if (count == static_cast<int>(records.size())) return true;
  if (beep) warning_beep(session);
  console_msg_int(session, kMsgParLineError, "(I0)", 4, count + 2);
  warning_box_by_number(session, kMsgReadTextWindow);
  return false;
}

}  // namespace wyndra
