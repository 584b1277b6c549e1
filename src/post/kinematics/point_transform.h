#pragma once

#include <cmath>

#include "mandrel/mandrel_state.h"
#include "post/kinematics/kinematics_math.h"
#include "post/post_commands.h"

namespace wyndra {

// trans_all for the points of one run, where the machine type, the head
// angle, the eye-roll Z offset, the rotation sense, the yaw limit and what
// the caller wants stay the same from point to point. Where they leave only
// the eye's turn into the working plane (a machine without yaw or a roll the
// caller shows, no twist or contact angle wanted) each point takes that short
// way inline; it gives trans_all's very bits, and any point that is not a
// number goes to trans_all for its message. A caller that knows P, D, N and C
// finite (inputs_finite) spares their check.
class PointTransform {
 public:
  PointTransform(int ipp, double h, double z5, int neg, double ylim, bool want_twist,
                 bool want_contact, bool want_roll);

  void operator()(Session& session, Vec3& E, Vec3& A, double& kappa, Vec3& T, const Vec3& P,
                  const Vec3& D, const Vec3& N, const Vec3& C, int& status,
                  bool inputs_finite = false) const {
    if (eye_turn_only_ && (inputs_finite || all_finite(P[0], P[1], P[2], D[0], D[1], D[2], N[0],
                                                       N[1], N[2], C[0], C[1], C[2]))) {
      double theta =
          -kinematics::atan2_zero_x(P[2], P[1], kinematics::kHalfPi, -kinematics::kHalfPi);
      if (adds_head_) theta += h_;
      const double c = std::cos(theta);
      const double s = std::sin(theta);
      const Vec3 eye{P[0], P[1] * c - P[2] * s, P[2] * c + P[1] * s};
      if (all_finite(theta, eye[0], eye[1], eye[2])) {
        E = eye;
        A = {theta, 0.0, psi_};
        status = 0;
        return;
      }
    }
    trans_all(session, E, A, kappa, T, P, D, N, C, h_, z5_, neg_, ylim_, ipp_, status, want_twist_,
              want_contact_, want_roll_);
  }

  // Whether the points take the short way.
  bool eye_turn_only() const { return eye_turn_only_; }

 private:
  // x * 0 is 0 for a finite x and NaN otherwise: one sum tells for all.
  template <class... Values>
  static bool all_finite(Values... values) {
    return !std::isnan(((values * 0.0) + ...));
  }

  int ipp_;
  double h_;
  double z5_;
  int neg_;
  double ylim_;
  bool want_twist_;
  bool want_contact_;
  bool want_roll_;
  bool eye_turn_only_ = false;
  bool adds_head_ = false;
  double psi_ = 0.0;  // the yaw of a machine without one: 0 held to the limit
};

}  // namespace wyndra
