#include "graphics/profile_paint.h"

#include <array>
#include <cmath>

#include "base/session.h"
#include "graphics/graphics_commands.h"
#include "mandrel/profile_geometry.h"

namespace wyndra {
namespace {

constexpr int kPointLimit = 127;
// An expanded profile mirrored about one end holds twice the expansion.
constexpr int kDrawingCapacity = 2 * kPointLimit + 2;

void paint_profile(Session& session, std::span<const ProfileRow> rows, int row_count, int mirror,
                   int mandrel, platform::Colour pen, platform::Colour label_colour) {
  const auto& mandrel_state = session.mandrel;
  std::array<XrPoint, kDrawingCapacity> points{};
  int count = 0;
  expand_xr_arcs(session, mandrel_state.draw_expanded, mandrel_state.symmetry_flag, rows, row_count,
                 points, count, kPointLimit);
  const std::span<const XrPoint> drawn(points.data(), static_cast<std::size_t>(count));
  const std::vector<int> labels = profile_point_labels(rows, row_count, drawn);
  draw_profile_2d(session, mirror, mandrel_state.show_point_labels, mandrel, pen, label_colour,
                  drawn, labels);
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

void paint_profiles(Session& session) {
  std::array<double, 2> x_window{};
  std::array<double, 2> y_window{};
  int status = 0;
  set_profile_view(session, x_window, y_window, status);
  if (status != 0) return;
  const auto& mandrel = session.mandrel;
  const auto& graphics = session.graphics;
  paint_profile(session, mandrel.MAN, mandrel.NOPNT, mandrel.spine_mandrel == 1 ? 0 : 1, 1,
                graphics.profile_line_colour, graphics.profile_label_colour);
  paint_profile(session, mandrel.envelope_profile, mandrel.envelope_count, 1, 0,
                graphics.envelope_line_colour, graphics.envelope_label_colour);
}

}  // namespace wyndra
