#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>

namespace wyndra {

struct Session;

// One point of an MCL program: mandrel rotation in degrees, carriage,
// cross-feed and eye rotation, as the MCL file gives them.
using MclPoint = std::array<double, 4>;

// The table holds the BEGIN point and 4,999 DP points.
inline constexpr int kMclPointCapacity = 5000;

// What one "Convert Entec MCL File" command keeps from one MCL file to the
// next: the inch choice, the point table and its count, the mandrel diameter
// D and the fibre payout speed v (both already in millimetres when the inch
// conversion is on).
struct MclCommandState {
  double length_factor = 1.0;          // L: 25.4 with the inch conversion
  std::unique_ptr<MclPoint[]> points;  // kMclPointCapacity entries, point 1 at index 0
  int point_count = 0;
  double diameter = 0;
  double payout_speed = 0;
  bool diameter_set = false;
  bool payout_speed_set = false;
};

// What each MCL file starts afresh.
struct MclFileState {
  double speed_factor = 1.0;  // k, from SPD records
  double last_feed = 1000.0;  // the feed of the last DP record
  long line_number = 0;       // of the MCL line being converted
};

// How a record ended: converted (possibly as a comment after a message), or
// the conversion of the file must stop.
enum class MclRecordResult { converted, stop };

// Converts one MCL line (without its line end) into the lines of the part
// program, appended to out with LF line ends. Messages go to the text window.
MclRecordResult convert_mcl_record(Session& session, MclCommandState& command, MclFileState& file,
                                   std::string_view line, std::string& out);

// The four header lines of the part program of base, and its trailer.
std::string mpf_header(std::string_view base);
std::string mpf_trailer();

}  // namespace wyndra
