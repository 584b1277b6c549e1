#include "post/graphs/velocity_graph.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "base/edit_format.h"
#include "base/session.h"
#include "base/text_output.h"
#include "post/config/sm_text.h"
#include "post/graphs/graph_mapping.h"
#include "post/run/velocity_spill.h"

namespace wyndra {
namespace {

using platform::rgb;

constexpr std::array<platform::Colour, 6> kAxisColours{rgb(255, 0, 0),   rgb(0, 255, 0),
                                                       rgb(0, 0, 0),     rgb(0, 0, 255),
                                                       rgb(255, 0, 255), rgb(0, 255, 255)};
constexpr std::array<std::string_view, 6> kAxisNames{"MANDREL",  "CARRIAGE", "CROSSFEED",
                                                     "VERTICAL", "EYE ROLL", "EYE YAW"};
constexpr platform::Colour kBlack = rgb(0, 0, 0);
constexpr platform::Colour kProfilePen = rgb(128, 128, 128);

using Speeds = std::array<double, 6>;

// The six axes' staircases, each kept to at most four points a device
// column: where the curve enters the column, its lowest and highest level
// there, and where it stands last. Drawn, that covers the same pixels as
// every step. The axes step at the same times, so they cross the columns
// together: the column and the x of its entry and last point are kept once.
// The column being filled is held apart and goes into the points when the
// curves leave it, so that a step within a column only compares and stores.
// A level is a speed fraction in graph units. Graph units never fall as the
// fraction rises, so a fraction no lower than the one that gave the lowest
// level cannot give a lower one: a step works a fraction into graph units
// only where it passes the column's extreme fractions, and the last level
// when the curve leaves the column.
class AxisTraces {
 public:
  // The speed fractions the curves start at, before their first point.
  void set_speeds(const Speeds& speeds) { speed_ = speeds; }
  bool started() const { return count_ != 0 || !xy_[0].empty(); }
  // The first point of each curve: at x, its level.
  void start(int column, double x) {
    flush();
    open(column, x);
    count_ = 1;
  }
  // A vertical step of every curve at x, from its level to the next.
  void step(int column, double x, const Speeds& next) {
    // Within the column each curve's level is its last point, which low
    // and high hold already.
    if (count_ == 0 || column != column_) {
      flush();
      open(column, x);
    }
    last_x_ = x;
    count_ = 2;
    for (std::size_t k = 0; k < 6; ++k) {
      const double f = next[k];
      if (f < low_speed_[k]) {
        const double y = graph_units(f);
        if (y < low_y_[k]) {
          low_y_[k] = y;
          low_x_[k] = x;
        }
        low_speed_[k] = f;
      }
      if (f > high_speed_[k]) {
        const double y = graph_units(f);
        if (y > high_y_[k]) {
          high_y_[k] = y;
          high_x_[k] = x;
        }
        high_speed_[k] = f;
      }
      speed_[k] = f;
    }
  }
  // Curve k's points, the column being filled included.
  const std::vector<double>& points(std::size_t k) {
    flush();
    return xy_[k];
  }

 private:
  void open(int column, double x) {
    column_ = column;
    entry_x_ = last_x_ = x;
    for (std::size_t k = 0; k < 6; ++k) entry_y_[k] = graph_units(speed_[k]);
    low_y_ = high_y_ = entry_y_;
    low_speed_ = high_speed_ = speed_;
    low_x_.fill(x);
    high_x_.fill(x);
  }
  void flush() {
    if (count_ == 0) return;
    for (std::size_t k = 0; k < 6; ++k) {
      if (count_ == 1)
        xy_[k].insert(xy_[k].end(), {entry_x_, entry_y_[k]});
      else
        xy_[k].insert(xy_[k].end(), {entry_x_, entry_y_[k], low_x_[k], low_y_[k], high_x_[k],
                                     high_y_[k], last_x_, graph_units(speed_[k])});
    }
    count_ = 0;
  }

  std::array<std::vector<double>, 6> xy_;
  int column_ = INT_MIN;
  int count_ = 0;  // 0: no open column; 1: its entry only; 2: more than the entry
  double entry_x_ = 0;
  double last_x_ = 0;
  Speeds entry_y_{};
  Speeds low_x_{};
  Speeds low_y_{};
  Speeds low_speed_{};  // the fraction that gave low_y_, or one as low in graph units
  Speeds high_x_{};
  Speeds high_y_{};
  Speeds high_speed_{};
  Speeds speed_{};  // each curve's speed fraction: where it stands last
};

void draw_line(platform::Canvas& canvas, double x1, double y1, double x2, double y2) {
  canvas.move_to(graph_units(x1), graph_units(y1));
  canvas.line_to(graph_units(x2), graph_units(y2));
}

void text_at(platform::Canvas& canvas, double x, double y, std::string_view text) {
  canvas.text_out(graph_units(x), graph_units(y), std::string(trim_right(text)));
}

std::string level_label(double percent) {
  return format_values("(F6.1,'%')", {percent}).value_or("*******");
}

}  // namespace

void velocity_graph(Session& session) {
  VelocityScratch& scratch = session.post.feed.velocity_scratch;
  platform::Canvas& canvas = session.host.main_window().canvas();
  const auto finish = [&] {
    scratch.close();
    session.post.run.velocity_spill.remove();
    session.post.run.velocity_spilled = 0;
    session.post.run.velocity_spilled_summary = {};
    canvas.select_pen(kProfilePen, 1);
    canvas.set_text_colour(kBlack);
  };
  if (!scratch.open) {
    session.program.log.write_line("Temporary velocity file not open");
    return finish();
  }
  const VelocitySummary summary = velocity_summary(session);
  const long n = summary.count;
  const double t_max = summary.last_time_before;
  const double v_max = summary.v_max;
  const double v_min = summary.v_min;
  // No time scale or no height: nothing to draw.
  if (n == 0 || !(t_max > 0) || !(v_max > v_min) || !std::isfinite(v_max) || !std::isfinite(v_min))
    return finish();

  const double a = 1.1 * v_max;
  const double b = 1.1 * v_min;
  const double x_lo = -0.05 * t_max;
  const double x_hi = 1.05 * t_max;
  const double s = 100.0 / (x_hi - x_lo);
  const platform::Size size = canvas.client_size;
  graph_setup_mapping(session, size.width, static_cast<int>(0.4 * size.height), s * x_lo, s * x_hi,
                      1.2 * b, 1.2 * a);
  canvas.select_pen(kBlack, 1);
  canvas.set_text_colour(kBlack);
  draw_line(canvas, 0, a, 0, b);

  std::string title = "Velocity% / Circuit Time (T) Graph  T(max) = xxxxxxxxxx ";
  title.replace(45, 10, format_real("(G10.3)", t_max).value_or("**********"));
  std::string unit = session.post.sm.time_unit_name;
  unit.resize(20, ' ');
  text_at(canvas, 0.5 * s * t_max, 1.2 * b, title + unit);

  for (int i = 1; i <= 20; ++i) {
    const double x = s * t_max * i / 20.0;
    draw_line(canvas, x, 0, x, (i % 5 == 0 ? 0.1 : 0.05) * a);
  }
  draw_line(canvas, 0, 0, s * t_max, 0);
  text_at(canvas, 0.015 * s * x_hi, a, level_label(100 * a));
  text_at(canvas, 0.015 * s * x_hi, b, level_label(100 * b));
  draw_line(canvas, 0, a, 0.01 * s * x_hi, a);
  draw_line(canvas, 0, b, 0.01 * s * x_hi, b);
  for (int j = 1; j <= 6; ++j) {
    canvas.set_text_colour(kAxisColours[static_cast<std::size_t>(j - 1)]);
    text_at(canvas, s * x_lo + 100.0 * j / 7.0, 1.2 * a,
            kAxisNames[static_cast<std::size_t>(j - 1)]);
  }

  // Each record after the first draws the step of the one before it: across
  // its move time at its level, then up or down to the next record's level.
  AxisTraces traces;
  // Many steps fall into one device column: the span of world x's the last
  // one found covers answers for them without mapping each.
  platform::Canvas::ColumnSpan column{0, INFINITY, -INFINITY};
  bool have_previous = false;
  double previous_start = 0;  // the previous record's time_before
  double previous_end = 0;    // and its time_before + move_time
  const bool whole = for_each_velocity_block(session, [&](std::span<const VelocityRecord> block) {
    // The running values in locals for the block: kept in the captures,
    // each store into the traces would make the compiler load them again.
    platform::Canvas::ColumnSpan span = column;
    const auto column_of = [&](double x) {
      if (!(x >= span.first && x <= span.last)) span = canvas.column_span(x);
      return span.column;
    };
    const double scale = s;
    bool have = have_previous;
    double start_time = previous_start;
    double end_time = previous_end;
    for (const VelocityRecord& current : block) {
      if (have) {
        const double end = graph_units(scale * end_time);
        if (!traces.started()) {
          const double start = graph_units(scale * start_time);
          traces.start(column_of(start), start);
        }
        traces.step(column_of(end), end, current.speed_fractions);
      } else {
        traces.set_speeds(current.speed_fractions);
      }
      start_time = current.time_before;
      end_time = current.time_before + current.move_time;
      have = true;
    }
    column = span;
    have_previous = have;
    previous_start = start_time;
    previous_end = end_time;
  });
  for (std::size_t k = 0; k < 6; ++k) {
    const std::vector<double>& points = traces.points(k);
    if (points.size() < 4) continue;
    canvas.select_pen(kAxisColours[k], 1);
    canvas.polyline(points);
  }
  if (!whole)
    text_window_write(session,
                      "Velocity graph incomplete: its records set aside in the temporary "
                      "folder did not write or read whole");
  finish();
}

}  // namespace wyndra
