#include <string>

#include "base/header_variables.h"
#include "base/record_reader.h"
#include "base/session.h"
#include "designs/shaped/duct/mbd_parameters.h"

namespace wyndra {
namespace {

constexpr std::size_t kRecordLength = 30;

// The keys of the older layout, one value per record in this order.
constexpr std::string_view kOlderOrder[] = {
    "$MBD_GMAN",        "$MBD_WIND_ANG",    "$MBD_FRIC_COEF",    "$MBD_BANDWIDTH",
    "$MBD_ANGLE_STEP",  "$MBD_START_ORIEN", "$MBD_POS_START",    "$MBD_POS_END",
    "$MBD_END1_DWELL",  "$MBD_END2_DWELL",  "$MBD_FIBRE_LENGTH", "$MBD_BPAT_CALC",
    "$MBD_MANDREL_DIR", "$MBD_RETURN_PATH",
};

std::string_view first_chars(std::string_view record) {
  return record.substr(0, kRecordLength);
}

std::string without_leading_blanks(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string() : std::string(text.substr(first));
}

}  // namespace

void read_mbd_parameters(Session& session, RecordReader& channel) {
  std::string_view record;
  if (channel.read_record(record) != ReadStatus::ok) return;
  std::string first(first_chars(record));
  if (!first.starts_with("$MBD_")) {
    // The older layout: values only, the keys by their place.
    std::size_t k = 0;
    for (;;) {
      store_header_line(session, std::string(kOlderOrder[k]) + "=" + without_leading_blanks(first),
                        1);
      if (++k == std::size(kOlderOrder)) break;
      if (channel.read_record(record) != ReadStatus::ok) break;
      first = first_chars(record);
    }
    store_header_line(session, "$MBD_CLEARANCE_TYP=0", 1);
    store_header_line(session, "$MBD_YAW_RADIUS=", 1);
    store_header_line(session, "$MBD_YAW_CROSS_OFST=", 1);
    return;
  }
  session.program.reapay_count = 0;
  for (;;) {
    store_header_line(session, first, 1);
    if (channel.read_record(record) != ReadStatus::ok) return;
    first = first_chars(record);
  }
}

}  // namespace wyndra
