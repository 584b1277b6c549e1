#include <algorithm>
#include <string>
#include <vector>

#include "base/header_variables.h"
#include "base/record_reader.h"
#include "base/session.h"
#include "base/text_output.h"
#include "base/warnings.h"
#include "designs/shaped/duct/mbd_parameters.h"

namespace wyndra {
namespace {

// The keys of the older layout, one value per record in this order.
constexpr std::string_view kOlderOrder[] = {
    "$MBD_GMAN",        "$MBD_WIND_ANG",    "$MBD_FRIC_COEF",    "$MBD_BANDWIDTH",
    "$MBD_ANGLE_STEP",  "$MBD_START_ORIEN", "$MBD_POS_START",    "$MBD_POS_END",
    "$MBD_END1_DWELL",  "$MBD_END2_DWELL",  "$MBD_FIBRE_LENGTH", "$MBD_BPAT_CALC",
    "$MBD_MANDREL_DIR", "$MBD_RETURN_PATH",
};

constexpr int kMsgReadTextWindow = 437;  // "Read Wyndra Text Window for errors and warnings"

std::string without_leading_blanks(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string() : std::string(text.substr(first));
}

}  // namespace

bool read_mbd_parameters(Session& session, RecordReader& channel) {
  // Every record is checked before any is stored: a refused file leaves the
  // values in force as they were.
  std::vector<std::string> records;
  std::string_view record;
  while (channel.read_record(record) == ReadStatus::ok) {
    std::string text(record);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\r')) text.pop_back();
    records.push_back(std::move(text));
  }
  if (records.empty()) return true;
  const bool keys = records.front().starts_with("$MBD_");
  if (!keys && records.size() > std::size(kOlderOrder)) records.resize(std::size(kOlderOrder));
  for (std::size_t k = 0; k < records.size(); ++k) {
    const std::string& text = records[k];
    if (keys && !text.starts_with("$")) continue;  // no value: not stored
    const std::size_t equals = keys ? text.find('=') : std::string::npos;
    const std::string value = keys && equals != std::string::npos ? text.substr(equals + 1)
                                                                  : without_leading_blanks(text);
    if (mbd_value_fits(value)) continue;
    const std::string key =
        keys ? text.substr(0, std::min(equals, kMbdFieldLength)) : std::string(kOlderOrder[k]);
    text_window_write(session, key + " is longer than its field of 30 characters");
    warning_box_by_number(session, kMsgReadTextWindow);
    return false;
  }
  if (!keys) {
    // The older layout: values only, the keys by their place.
    for (std::size_t k = 0; k < records.size(); ++k)
      store_header_line(session,
                        std::string(kOlderOrder[k]) + "=" + without_leading_blanks(records[k]), 1);
    store_header_line(session, "$MBD_CLEARANCE_TYP=0", 1);
    store_header_line(session, "$MBD_YAW_RADIUS=", 1);
    store_header_line(session, "$MBD_YAW_CROSS_OFST=", 1);
    return true;
  }
  session.program.reapay_count = 0;
  for (const std::string& text : records) store_header_line(session, text, 1);
  return true;
}

}  // namespace wyndra
