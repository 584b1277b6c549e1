#pragma once

#include "mandrel/mandrel_state.h"

namespace wyndra {

struct Session;

inline constexpr int kYawSolved = 0;
inline constexpr int kYawNoSolution = -1;  // no cut ahead of the fibre point
inline constexpr int kYawNotConverged = -2;

// Outcome of one yaw-head solve, without any message.
struct YawSolve {
  Vec3 eye{};
  double t = 0;      // free length along D from P
  double error = 0;  // cross-feed error of the last iteration
  int status = kYawSolved;
};

// The payout eye of a three-axis winder whose eye sits on a yaw arm of radius
// a swinging about an axis b from the mandrel axis: iterates the eye radius
// b + a cos(yaw) until it changes by less than 0.01 (at most 50 rounds).
// Failures leave the last usable eye ahead of P (P itself when there is none).
YawSolve solve_yaw_eye(const Vec3& p, const Vec3& d, double a, double b);

// Writes the text-window lines of a failed solve; point_number names the point.
void report_yaw_failure(Session& session, const YawSolve& solve, int point_number);

// The solve with its messages, in the argument order of the payout emitter's
// callers: status 0 solved, -1 no solution, -2 not converged.
void calc_3axis_with_yaw_POE_pos(Session& session, Vec3& eye, const Vec3& p, const Vec3& d,
                                 double& t, double a, double b, int& status, int point_number);

}  // namespace wyndra
