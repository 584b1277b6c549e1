// The self-intersection check: the free fibre of every payout point, from
// the fibre point to the payout eye, tested against the mandrel's elements.

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <array>
#include <cmath>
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

// The triangles of the elements in the order they are tested: a triangle as
// (c, b, a), a quadrilateral as (d, c, b) and then (d, b, a); elements of
// any other node count give none, and a triangle with a corner that is not
// a number is never hit. Made straight into one vector: on a large mesh a
// first check in a session spends its time taking fresh memory.
std::vector<Triangle> element_triangles(Session& session) {
  const MandrelState& m = session.mandrel;
  std::vector<Triangle> triangles;
  triangles.reserve(2 * static_cast<std::size_t>(std::max(m.element_count, 0)));
  const auto add = [&](const Vec3& a, const Vec3& b, const Vec3& c) {
    for (const Vec3* p : {&a, &b, &c})
      for (const double v : *p)
        if (!std::isfinite(v)) return;
    triangles.push_back({a, b, c});
  };
  for (int e = 0; e < m.element_count; ++e) {
    std::array<Vec3, 4> corner{};
    int n = 0;
    for (const int node : m.element_nodes[static_cast<std::size_t>(e)]) {
      if (node <= 0) continue;
      double value = 0;
      dNODPT(session, node, corner[static_cast<std::size_t>(n)], value);
      ++n;
    }
    if (n == 3) {
      add(corner[2], corner[1], corner[0]);
    } else if (n == 4) {
      add(corner[3], corner[2], corner[1]);
      add(corner[3], corner[1], corner[0]);
    }
  }
  return triangles;
}

// Whether the free fibre from F along u (length C) crosses the triangle
// beyond the excluded part next to the fibre point.
bool crosses(const Triangle& t, const Vec3& F, const Vec3& u, double C, double exclusion) {
  Vec3 hit{};
  if (ray_triangle_intersect(hit, F, u, t[0], t[1], t[2], 1) != kRayHit) return false;
  const double d = length(minus(hit, F));
  return d > exclusion * C && d <= C;
}

// A bounding-volume tree over the element triangles: a free fibre is tested
// only against the triangles whose boxes it passes through, which finds the
// same crossings as testing every element.
class TriangleTree {
 public:
  explicit TriangleTree(std::vector<Triangle> triangles) : triangles_(std::move(triangles)) {
    std::vector<Box> boxes(triangles_.size());
    std::vector<Vec3> centres(triangles_.size());
    for (std::size_t i = 0; i < triangles_.size(); ++i) {
      boxes[i] = box_of(triangles_[i]);
      for (std::size_t k = 0; k < 3; ++k)
        centres[i][k] = 0.5 * (boxes[i].low[k] + boxes[i].high[k]);
    }
    order_.resize(triangles_.size());
    for (std::size_t i = 0; i < order_.size(); ++i) order_[i] = static_cast<int>(i);
    if (order_.empty()) return;
    // A range of more than kLeafSize triangles is halved, so a leaf holds
    // two at least: at most n / 2 leaves and n nodes, taken at once.
    nodes_.reserve(triangles_.size() + 1);
    nodes_.emplace_back();
    build(0, boxes, centres, 0, order_.size());
  }

  // Whether the segment from F along the unit u, of length C, crosses a
  // triangle farther than exclusion x C from F.
  bool crossed(const Vec3& F, const Vec3& u, double C, double exclusion) const {
    if (nodes_.empty()) return false;
    // The tree halves its triangles at each level: its depth (17 for 100,000
    // triangles) stays far below the stack's room.
    std::array<std::size_t, 128> stack;
    std::size_t depth = 0;
    stack[depth++] = 0;
    while (depth > 0) {
      const Node& n = nodes_[stack[--depth]];
      if (!meets(n.box, F, u, C)) continue;
      if (n.count > 0) {
        for (std::size_t i = n.first; i < n.first + n.count; ++i)
          if (crosses(triangles_[static_cast<std::size_t>(order_[i])], F, u, C, exclusion))
            return true;
        continue;
      }
      stack[depth++] = n.first;
      stack[depth++] = n.first + 1;
    }
    return false;
  }

 private:
  struct Box {
    Vec3 low{};
    Vec3 high{};
  };
  // A leaf holds count triangles of order_ from first; an inner node
  // (count 0) has its children at nodes first and first + 1.
  struct Node {
    Box box;
    std::size_t first = 0;
    std::size_t count = 0;
  };

  static Box box_of(const Triangle& t) {
    Box b{t[0], t[0]};
    for (const Vec3& p : t)
      for (std::size_t k = 0; k < 3; ++k) {
        b.low[k] = std::min(b.low[k], p[k]);
        b.high[k] = std::max(b.high[k], p[k]);
      }
    // A hit is found on the triangle up to rounding: the box is a little
    // larger, never smaller.
    for (std::size_t k = 0; k < 3; ++k) {
      const double pad = 1e-9 * (std::fabs(b.low[k]) + std::fabs(b.high[k]) + 1);
      b.low[k] -= pad;
      b.high[k] += pad;
    }
    return b;
  }

  // Slab test of the segment against the box.
  static bool meets(const Box& b, const Vec3& F, const Vec3& u, double C) {
    double near = 0;
    double far = C * (1 + 1e-9) + 1e-9;
    for (std::size_t k = 0; k < 3; ++k) {
      if (u[k] == 0) {
        if (F[k] < b.low[k] || F[k] > b.high[k]) return false;
        continue;
      }
      double t0 = (b.low[k] - F[k]) / u[k];
      double t1 = (b.high[k] - F[k]) / u[k];
      if (t0 > t1) std::swap(t0, t1);
      near = std::max(near, t0);
      far = std::min(far, t1);
      if (!(near <= far)) return false;
    }
    return true;
  }

  // Makes node index the root of the subtree of order_[first, end).
  void build(std::size_t index, const std::vector<Box>& boxes, const std::vector<Vec3>& centres,
             std::size_t first, std::size_t end) {
    Box box = boxes[static_cast<std::size_t>(order_[first])];
    Box spread{centres[static_cast<std::size_t>(order_[first])],
               centres[static_cast<std::size_t>(order_[first])]};
    for (std::size_t i = first; i < end; ++i) {
      const std::size_t t = static_cast<std::size_t>(order_[i]);
      for (std::size_t k = 0; k < 3; ++k) {
        box.low[k] = std::min(box.low[k], boxes[t].low[k]);
        box.high[k] = std::max(box.high[k], boxes[t].high[k]);
        spread.low[k] = std::min(spread.low[k], centres[t][k]);
        spread.high[k] = std::max(spread.high[k], centres[t][k]);
      }
    }
    nodes_[index].box = box;
    if (end - first <= kLeafSize) {
      nodes_[index].first = first;
      nodes_[index].count = end - first;
      return;
    }
    std::size_t axis = 0;
    for (std::size_t k = 1; k < 3; ++k)
      if (spread.high[k] - spread.low[k] > spread.high[axis] - spread.low[axis]) axis = k;
    const std::size_t middle = first + (end - first) / 2;
    std::nth_element(order_.begin() + static_cast<std::ptrdiff_t>(first),
                     order_.begin() + static_cast<std::ptrdiff_t>(middle),
                     order_.begin() + static_cast<std::ptrdiff_t>(end), [&](int a, int b) {
                       return centres[static_cast<std::size_t>(a)][axis] <
                              centres[static_cast<std::size_t>(b)][axis];
                     });
    // The children sit side by side.
    const std::size_t children = nodes_.size();
    nodes_[index].first = children;
    nodes_.emplace_back();
    nodes_.emplace_back();
    build(children, boxes, centres, first, middle);
    build(children + 1, boxes, centres, middle, end);
  }

  static constexpr std::size_t kLeafSize = 4;
  std::vector<Triangle> triangles_;
  std::vector<int> order_;
  std::vector<Node> nodes_;
};

}  // namespace

void self_intersection_check(Session& session) {
  Tools3dState& tools = session.graphics.gl3d.tools;
  int answer = 0;
  ask_yes_no(session, 702, answer, 0);
  if (answer != 1) return;
  // Without elements (a mandrel read without its grid) nothing can be
  // crossed: that is no all-clear, and an earlier run's points are not
  // crossings of this mandrel.
  if (session.mandrel.element_count < 1) {
    tools.selected_points.fill(SelectedPoint{});
    tools.selected_point_count = 0;
    text_window_write(session, "The mandrel has no elements to check for self intersections");
    return;
  }
  // The prompt asks for percent of the free length and shows it so; the
  // fraction is kept.
  double exclusion = 100 * tools.intersection_exclusion;
  int status = 0;
  ask_value(session, 0, 703, 0, 1, exclusion, status, 0);
  if (status == 0 && !(exclusion >= 0 && exclusion <= 100)) {
    text_window_write(session, "Mandrel intersections exclusion length % must be 0 to 100");
    return;
  }
  if (status == 0) tools.intersection_exclusion = exclusion / 100;

  const CircuitSlots c = last_circuit(session);
  const int first = c.first + 1;
  const int last = c.first + c.count - 1;
  const int steps = c.count >= 2 ? (last - first) / 2 : 0;
  const double radius = scene_length(session, 8.5);
  const TriangleTree tree(element_triangles(session));
  const double fraction = tools.intersection_exclusion;

  // The tests run first and the list is compiled after them, so that the
  // progress bar may repaint while no list is open. The list calls the
  // shared marker sphere at each crossing.
  const MarkerShape sphere =
      gl_make_current(session) ? marker_sphere_shape(session) : MarkerShape{};
  std::vector<std::array<Vec3, 2>> crossed_fibres;
  options_progress_reset(session);
  int k = 0;
  for (int j = first; sphere.list != 0 && c.count >= 2 && j <= last; j += 2) {
    ++k;
    if (steps > 0 && (20 * k) % steps < 20) options_progress_step(session);
    const Vec3& P = *store_slot(session, j);
    const Vec3& F = *store_slot(session, j - 1);
    const double C = length(minus(P, F));
    if (!(C > 0)) continue;
    const Vec3 u{(P[0] - F[0]) / C, (P[1] - F[1]) / C, (P[2] - F[2]) / C};
    if (!tree.crossed(F, u, C, fraction)) continue;
    crossed_fibres.push_back({F, P});
    const int crossings = static_cast<int>(crossed_fibres.size());
    if (crossings <= kSelectedPointCapacity) {
      tools.selected_points[static_cast<std::size_t>(crossings - 1)] =
          SelectedPoint{.point = (j + 1) / 2};
      tools.selected_point_count = crossings;
    }
  }
  const int crossings = static_cast<int>(crossed_fibres.size());
  // An earlier run's points are not crossings of this payout.
  if (crossings == 0) {
    tools.selected_points.fill(SelectedPoint{});
    tools.selected_point_count = 0;
  }
  if (gl_make_current(session)) {
    const KeptView kept_view;
    const unsigned list = named_display_list(session, "Payout Intersections", {0, 0, 1}, 1, 'V', 1);
    glNewList(list, GL_COMPILE);
    for (const auto& fibre : crossed_fibres) sphere_at(sphere, fibre[1], radius);
    glBegin(GL_LINES);
    for (const auto& [F, P] : crossed_fibres) {
      glVertex3d(F[0], F[1], F[2]);
      glVertex3d(P[0], P[1], P[2]);
    }
    glEnd();
    glEndList();
  }
  if (crossings > 0) {
    text_window_write(session, "Self Intersections found");
    text_window_write(session, int_to_text(crossings) + " points");
  } else {
    text_window_write(session, "No Self Intersections found");
  }
  options_progress_reset(session);
}

}  // namespace wyndra
