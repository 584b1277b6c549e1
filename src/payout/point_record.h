#pragma once

// The point loop's read of a point record: the usual plain record inline.

#include <string_view>

#include "base/free_form.h"
#include "base/record_reader.h"
#include "payout/payout_stream.h"

namespace wyndra {

// parse_pay_record for a reader with no use for the running length, inline
// where line 1 holds plain numbers with blanks between, as nearly every
// record does; any other goes the general way. plain tells whether both lines
// were plain numbers, every value then finite.
inline int parse_point_record(long& line_counter, RecordReader& channel, std::string_view line1,
                              bool third_vector, PayRecord& record, bool& plain) {
  plain = false;
  double v[9];
  const char* const end = line1.data() + line1.size();
  if (free_form_detail::plain_numbers(line1.data(), end, v, third_vector ? 9 : 6) == nullptr)
    return parse_pay_record(line_counter, channel, line1, third_vector, record, false);
  record.fibre = {v[0], v[1], v[2]};
  record.direction = {v[3], v[4], v[5]};
  if (third_vector) record.third = {v[6], v[7], v[8]};
  ++line_counter;
  std::string_view line2;
  if (channel.read_record(line2) != ReadStatus::ok) return -1;
  Vec3& e = record.eye;
  if (parse_free_form_numbers(line2, plain, e[0], e[1], e[2], record.free_length) != ReadStatus::ok)
    return -1;
  return 0;
}

}  // namespace wyndra
