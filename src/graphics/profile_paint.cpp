#include "graphics/profile_paint.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "base/session.h"
#include "base/text_output.h"
#include "graphics/gl/gl_window.h"
#include "graphics/graphics_commands.h"
#include "graphics/profile_view.h"
#include "graphics/views2d/paused_drawing.h"
#include "mandrel/profile_geometry.h"

namespace wyndra {
namespace {

constexpr int kPointLimit = 127;
// The expansion gives at most 127 points and mirroring makes 2n - 1 of n.
constexpr int kDrawingCapacity = 2 * kPointLimit - 1;

struct Drawing {
  std::vector<float> points;  // X, R pairs
  std::vector<int> labels;
};

Drawing expand(Session& session, std::span<const ProfileRow> rows, int row_count,
               ProfileFaults& faults) {
  const auto& m = session.mandrel;
  std::array<XrPoint, kDrawingCapacity> expanded{};
  int count = 0;
  expand_xr_arcs(session, m.draw_expanded, m.symmetry_flag, rows, row_count, expanded, count,
                 kPointLimit, &faults);
  const std::span<const XrPoint> drawn(expanded.data(), static_cast<std::size_t>(count));
  Drawing drawing;
  drawing.labels = profile_point_labels(rows, row_count, drawn);
  drawing.points.reserve(2 * drawn.size());
  for (const XrPoint& p : drawn) {
    drawing.points.push_back(p.x);
    drawing.points.push_back(p.r);
  }
  return drawing;
}

// What the drawing is made from, byte for byte: the faults of one state of
// the tables are written once.
std::string profile_state(const MandrelState& m) {
  std::string state;
  const auto add = [&state](const void* data, std::size_t size) {
    state.append(static_cast<const char*>(data), size);
  };
  for (const int value : {m.NOPNT, m.envelope_count, m.symmetry_flag, m.draw_expanded})
    add(&value, sizeof value);
  add(m.MAN.data(),
      sizeof(ProfileRow) * static_cast<std::size_t>(std::clamp(m.NOPNT, 0, kProfileCapacity)));
  add(m.envelope_profile.data(), sizeof(ProfileRow) * static_cast<std::size_t>(std::clamp(
                                                          m.envelope_count, 0, kProfileCapacity)));
  return state;
}

void report_faults(Session& session, const ProfileFaults& faults) {
  std::string state = faults.empty() ? std::string() : profile_state(session.mandrel);
  if (state == session.graphics.profile_faults_reported) return;
  session.graphics.profile_faults_reported = std::move(state);
  for (const ProfileFault& fault : faults) {
    if (fault.message > 0)
      console_write_msg(session, fault.message);
    else
      text_window_write(session, fault.text);
  }
}

}  // namespace

std::vector<int> profile_point_labels(std::span<const ProfileRow> rows, int row_count,
                                      std::span<const XrPoint> points) {
  const std::size_t usable =
      std::min(rows.size(), static_cast<std::size_t>(row_count < 0 ? 0 : row_count));
  std::vector<int> labels(points.size(), 0);
  for (std::size_t i = 0; i < points.size(); ++i) {
    for (std::size_t j = 0; j < usable && rows[j].x <= points[i].x; ++j)
      if (std::fabs(rows[j].x - points[i].x) < 0.0001f) labels[i] = static_cast<int>(j + 1);
  }
  return labels;
}

void paint_profile_view(Session& session) {
  std::array<double, 2> x_window{};
  std::array<double, 2> y_window{};
  int status = 0;
  set_profile_view(session, x_window, y_window, status);
  if (status != 0) return;
  const auto& m = session.mandrel;
  const auto& g = session.graphics;
  ProfileFaults faults;
  const Drawing profile = expand(session, m.MAN, m.NOPNT, faults);
  DRWPNT(session, m.spine_mandrel == 1 ? 0 : 1, m.show_point_labels, 1, g.mandrel_colour,
         g.grey_colour, profile.points, static_cast<int>(profile.labels.size()), 2, profile.labels);
  const Drawing envelope = expand(session, m.envelope_profile, m.envelope_count, faults);
  DRWPNT(session, 1, m.show_point_labels, 0, g.envelope_colour, g.envelope_text_colour,
         envelope.points, static_cast<int>(envelope.labels.size()), 2, envelope.labels);
  report_faults(session, faults);
}

void paint_display_mode(Session& session) {
  // While a drawing asks the user, the drawing stands as it is: the answer
  // carries it on.
  if (paused_drawing_asking(session)) return;
  stop_paused_drawing(session);
  // Painting starts from the background, as the window's erase does.
  session.host.main_window().canvas().clear();
  const ProgramState& program = session.program;
  // The 3D window shows the model while it is open; once the user has
  // closed it the main window shows the view again rather than nothing.
  const bool shown_in_3d = program.opengl_on == 1 && gl_window_open(session);
  if (program.display_mode == 1)
    paint_profile_view(session);
  else if (program.display_mode == 2 && !shown_in_3d)
    draw_mesh_view_2d(session);
  else if (program.display_mode == 4 && !shown_in_3d)
    animate_winding_2d(session);
}

}  // namespace wyndra
