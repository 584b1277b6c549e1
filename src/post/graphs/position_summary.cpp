/*
 * Draws the closing page of machine positions on the main window: the eye's ranges, the range of
 * each axis present, then the total time and fibre length. The page is mapped to 0..100 both ways
 * before anything is drawn, and rows go down it in steps of 2.5. Axis rows beyond their limits are
 * drawn in red, and one warning follows after the last of them.
 */
#include <string>

#include "base/catalogue.h"
#include "base/edit_format.h"
#include "base/session.h"
#include "base/text_output.h"
#include "base/warnings.h"
#include "post/config/sm_text.h"
#include "post/graphs/graph_mapping.h"
#include "post/graphs/velocity_graph.h"

namespace wyndra {
namespace {

using platform::rgb;

constexpr platform::Colour kBlack = rgb(0, 0, 0);
constexpr platform::Colour kBlue = rgb(0, 0, 255);
constexpr platform::Colour kRed = rgb(255, 0, 0);
constexpr std::array<std::string_view, 6> kAxisNames{"MANDREL",  "CARRIAGE",     "CROSSFEED",
                                                     "VERTICAL", "EYE ROTATION", "EYE YAW"};
constexpr std::array<std::string_view, 3> kEyeNames{"CARRIAGE", "CROSSFEED", "VERTICAL"};
// Configuration axis of each internal axis.
constexpr std::array<int, 6> kConfigAxis{1, 4, 5, 6, 2, 3};

void text_at(platform::Canvas& canvas, double y, std::string_view text) {
  canvas.text_out(graph_units(5), graph_units(y), std::string(trim_right(text)));
}

// Pads but never cuts: a text longer than the width stays whole and pushes the numbers after it to
// the right.
std::string padded(std::string_view text, std::size_t width) {
  std::string out(text);
  out.resize(std::max(width, out.size()), ' ');
  return out;
}

}  // namespace

void machine_position_summary(Session& session, const PositionSummary& summary) {
  const SmValues& sm = session.post.sm;
  platform::Canvas& canvas = session.host.main_window().canvas();
  canvas.set_text_colour(kBlack);
  graph_setup_mapping(session, canvas.client_size.width, canvas.client_size.height, 0, 100, 0, 100);

  const std::string heading =
      get_message_utf8(session, 197);  // "Minimum  Maximum machine positions"
  canvas.set_text_colour(kBlue);
  canvas.text_out(graph_units(5), graph_units(57), heading);
  canvas.text_out(graph_units(5), graph_units(54.5), get_message_utf8(session, 196));
  canvas.set_text_colour(kBlack);
  for (std::size_t i = 0; i < 3; ++i) {
    // The three minima come first and the three maxima after them; the rows land at y 49.5, 47 and
    // 44.5.
    const std::string numbers =
        format_values("(2F10.2)", {summary.eye_range[i], summary.eye_range[i + 3]}).value_or("");
    text_at(canvas, 49.5 - 2.5 * static_cast<double>(i), padded(kEyeNames[i], 10) + numbers);
  }
  canvas.set_text_colour(kBlue);
  canvas.text_out(graph_units(5), graph_units(39.5), heading);
  canvas.set_text_colour(kBlack);

  // Lowered before each row is drawn, so the first axis lands at 34.5 and a skipped axis leaves no
  // gap.
  double y = 37;
  int out_of_limits = 0;
  for (std::size_t j = 0; j < 6; ++j) {
    const int present = sm.axis_present[j];
    if (present != 1 && present != -1) continue;
    if (j == 0 && summary.control_file_run != 0) continue;
    // Presence, names and ranges go by the internal index j, but the limits by the configuration
    // index n: the carriage has j = 1 and n = 3.
    const std::size_t n = static_cast<std::size_t>(kConfigAxis[j] - 1);
    const double low = summary.axis_range[j];
    const double high = summary.axis_range[j + 6];
    if (sm.axis_check_limits[n] == 1) {
      // A position exactly on a limit counts as inside. An axis beyond both limits adds two to the
      // count, which is only tested for being above zero.
      if (low < sm.axis_min_positions[n]) {
        canvas.set_text_colour(kRed);
        ++out_of_limits;
      }
      if (high > sm.axis_max_positions[n]) {
        canvas.set_text_colour(kRed);
        ++out_of_limits;
      }
    }
    const std::string numbers = format_values("(2F15.2)", {low, high}).value_or("");
    y -= 2.5;
    text_at(canvas, y, padded(kAxisNames[j], 13) + numbers);
    // Back to black, or the rows after a red one would be red too.
    canvas.set_text_colour(kBlack);
  }
  if (out_of_limits > 0) warning_box_by_number(session, 525);  // "Axis data in red outside limits"

  std::string unit = sm.time_unit_name;
  // Cuts or pads the unit to 20 characters; text_at drops the trailing blanks again.
  unit.resize(20, ' ');
  const std::string time_text = catalogue_text_english(session, 198).substr(0, 50);
  y -= 2.5;
  text_at(canvas, y,
          std::string(trim_right(fill_xxx_real(time_text, "(F10.2)", summary.total_time))) + unit);
  const std::string length_text = catalogue_text_english(session, 631).substr(0, 50);
  text_at(canvas, y - 2.5, fill_xxx_real(length_text, "(f15.0)", summary.fibre_length));
}

}  // namespace wyndra
