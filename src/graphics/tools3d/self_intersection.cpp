// The self-intersection check: the free fibre of every payout point, from
// the fibre point to the payout eye, tested against the mandrel's elements.

#include <GL/gl.h>
#include <GL/glu.h>

#include <array>
#include <vector>

#include "base/question_dialog.h"
#include "base/session.h"
#include "base/text_output.h"
#include "base/value_dialog.h"
#include "graphics/gl/display_list_registry.h"
#include "graphics/gl/gl_window.h"
#include "graphics/gl/scene_lists.h"
#include "graphics/tools3d/options_dialog.h"
#include "graphics/tools3d/tool_geometry.h"
#include "graphics/tools3d/tools3d.h"
#include "mandrel/intersections.h"
#include "mandrel/point_database.h"

namespace wyndra {
namespace {

using Triangle = std::array<Vec3, 3>;

// The triangles of an element in the order they are tested: a triangle as
// (c, b, a), a quadrilateral as (d, c, b) and then (d, b, a).
struct ElementTriangles {
  int count = 0;
  std::array<Triangle, 2> triangles{};
};

std::vector<ElementTriangles> element_triangles(Session& session) {
  const MandrelState& m = session.mandrel;
  std::vector<ElementTriangles> out(static_cast<std::size_t>(std::max(m.element_count, 0)));
  for (int e = 0; e < m.element_count; ++e) {
    std::array<Vec3, 4> corner{};
    int n = 0;
    for (const int node : m.element_nodes[static_cast<std::size_t>(e)]) {
      if (node <= 0) continue;
      double value = 0;
      dNODPT(session, node, corner[static_cast<std::size_t>(n)], value);
      ++n;
    }
    ElementTriangles& t = out[static_cast<std::size_t>(e)];
    if (n == 3) {
      t.count = 1;
      t.triangles[0] = {corner[2], corner[1], corner[0]};
    } else if (n == 4) {
      t.count = 2;
      t.triangles[0] = {corner[3], corner[2], corner[1]};
      t.triangles[1] = {corner[3], corner[1], corner[0]};
    }
  }
  return out;
}

// Whether the free fibre from F along u (length C) crosses the triangle
// beyond the excluded part next to the fibre point.
bool crosses(const Triangle& t, const Vec3& F, const Vec3& u, double C, double exclusion) {
  Vec3 hit{};
  if (ray_triangle_intersect(hit, F, u, t[0], t[1], t[2], 1) != kRayHit) return false;
  const double d = length(minus(hit, F));
  return d > exclusion * C && d <= C;
}

}  // namespace

void self_intersection_check(Session& session) {
  Tools3dState& tools = session.graphics.gl3d.tools;
  int answer = 0;
  ask_yes_no(session, 702, answer, 0);
  if (answer != 1) return;
  double exclusion = tools.intersection_exclusion;
  int status = 0;
  ask_value(session, 0, 703, 0, 1, exclusion, status, 0);
  if (status == 0) tools.intersection_exclusion = exclusion;

  const CircuitSlots c = last_circuit(session);
  const int first = c.first + 1;
  const int last = c.first + c.count - 1;
  const int steps = c.count >= 2 ? (last - first) / 2 : 0;
  const double radius = scene_length(session, 8.5);
  const std::vector<ElementTriangles> elements = element_triangles(session);

  // The tests run first and the list is compiled after them, so that the
  // progress bar may repaint while no list is open.
  GLUquadric* quadric = gl_make_current(session) ? gluNewQuadric() : nullptr;
  std::vector<std::array<Vec3, 2>> crossed_fibres;
  options_progress_reset(session);
  int k = 0;
  for (int j = first; quadric && c.count >= 2 && j <= last; j += 2) {
    ++k;
    if (steps > 0 && (20 * k) % steps < 20) options_progress_step(session);
    const Vec3& P = *store_slot(session, j);
    const Vec3& F = *store_slot(session, j - 1);
    const double C = length(minus(P, F));
    if (!(C > 0)) continue;
    const Vec3 u{(P[0] - F[0]) / C, (P[1] - F[1]) / C, (P[2] - F[2]) / C};
    bool crossed = false;
    for (const ElementTriangles& e : elements) {
      for (int t = 0; t < e.count && !crossed; ++t)
        crossed = crosses(e.triangles[static_cast<std::size_t>(t)], F, u, C,
                          tools.intersection_exclusion);
      if (crossed) break;
    }
    if (!crossed) continue;
    crossed_fibres.push_back({F, P});
    const int crossings = static_cast<int>(crossed_fibres.size());
    if (crossings <= kSelectedPointCapacity) {
      tools.selected_points[static_cast<std::size_t>(crossings - 1)] =
          SelectedPoint{.point = (j + 1) / 2};
      tools.selected_point_count = crossings;
    }
  }
  const int crossings = static_cast<int>(crossed_fibres.size());
  if (gl_make_current(session)) {
    glLoadIdentity();
    const unsigned list = named_display_list(session, "Payout Intersections", {0, 0, 1}, 1, 'V', 1);
    glNewList(list, GL_COMPILE);
    for (const auto& [F, P] : crossed_fibres) {
      sphere_at(quadric, P, radius);
      line_between(F, P);
    }
    glEndList();
  }
  if (quadric) gluDeleteQuadric(quadric);
  if (crossings > 0) {
    text_window_write(session, "Self Intersections found");
    text_window_write(session, int_to_text(crossings) + " points");
  } else {
    text_window_write(session, "No Self Intersections found");
  }
  options_progress_reset(session);
}

}  // namespace wyndra
