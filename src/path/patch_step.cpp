/*
 * Steps a path across one mesh patch. The plane through P spanned by a and b is cut with the
 * patch's edges, skipping the one passed in; the first crossing found goes to Q and its edge
 * replaces edge, ready to be skipped in the next patch.
 */
#include "path/patch_step.h"

#include "base/log_record.h"
#include "base/session.h"
#include "base/vector_math.h"
#include "base/warnings.h"

namespace wyndra {
namespace {

constexpr int kMsgNoExitEdge = 13;  // "Unexpected *Fatal* Error In Fibpnt"

}  // namespace

bool FIBPNT(Session& session, Edge& edge, const Vec3& a, const Vec3& b,
            const std::array<int, 4>& corners, const Vec3& P, Vec3& Q) {
  const Vec3 n = vec::unit(vec::cross(a, b));
  const double d = -vec::dot(n, P);
  const int count = corner_count(corners);
  for (int k = 0; k < count; ++k) {
    const Edge candidate = patch_edge(corners, k);
    if (candidate == edge) continue;
    const Vec3 A = node_point(session, candidate[0]);
    const Vec3 B = node_point(session, candidate[1]);
    const double length = vec::distance(A, B);
    if (length == 0.0) continue;
    const Vec3 u = vec::scale(vec::sub(B, A), 1.0 / length);
    const double den = vec::dot(n, u);
    if (den == 0.0) continue;
    double t = -(vec::dot(n, A) + d) / den;
    // t is the distance along the edge from its lower-numbered node; the negated test also rejects
    // NaN.
    if (!(t >= 0.0 && t <= length)) continue;
    if (t == 0.0) {
      log_record(session, "TP SHifT #1 IN FIBPNT");
      // A hit on a node is moved just inside the edge, by 0.0001 for a length of 10.
      t = 1e-5 * length;
    } else if (t == length) {
      log_record(session, "TP SHifT #2 IN FIBPNT");
      t = 0.99999 * length;
    }
    Q = vec::add(A, vec::scale(u, t));
    edge = candidate;
    return true;
  }
  warning_box_by_number(session, kMsgNoExitEdge);
  return false;
}

}  // namespace wyndra
