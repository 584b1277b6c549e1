/*
 * Builds a fixed-width date stamp with a Fortran-style edit format, from a given time or the
 * session's clock.
 */
#include "post/config/date_text.h"

#include <array>
#include <string_view>

#include "base/edit_format.h"
#include "base/session.h"

namespace wyndra {

std::string date_text(const platform::DateTime& when) {
  static constexpr std::array<std::string_view, 12> kMonths{
      "JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  const std::string_view month =
      (when.month >= 1 && when.month <= 12) ? kMonths[when.month - 1] : "***";
  // The second remainder keeps a negative year within 0..99: -1 becomes 99, while 2024 gives 24.
  const int year = ((when.year % 100) + 100) % 100;
  // If formatting fails, asterisks fill the same 20 columns.
  return format_values("(I2.2,'-',A3,'-',I2.2,3X,I2.2,':',I2.2,':',I2.2)",
                       {when.day, month, year, when.hour, when.minute, when.second})
      .value_or(std::string(20, '*'));
}

std::string date_text(Session& session) {
  return date_text(session.host.system().local_time());
}

}  // namespace wyndra
