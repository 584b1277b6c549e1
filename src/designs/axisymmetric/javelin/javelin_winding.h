#pragma once

#include <string>

namespace wyndra {

struct Session;

inline constexpr int kPayoutJavelin = 28;

// The sixteen values of a javelin or tapered pole; lengths in the user's
// unit, wind angles in degrees, the far-end dwell DW in degrees of mandrel
// rotation.
struct JavelinValues {
  double XS = 0;  // start of the first cylinder (the nose lies before it)
  double L0 = 0, L1 = 0, L2 = 0, L3 = 0, L4 = 0;
  double R1 = 0, R2 = 0, R3 = 0;
  double RC = 0;  // clearance radius
  double A1 = 0, A2 = 0, A3 = 0;
  double BW = 0;
  double DW = 0;
  double Mu = 0;
};

// Checks the values; every fault is one line in the log, and the faults
// found are framed there with their count. Returns that count.
int javelin_data_errors(Session& session, const JavelinValues& v);

// Writes base.MND and, after the band pattern is chosen, base.PAY with one
// circuit: the nose turn, the helices over both tapers, the far turn with its
// dwell and the way back. Returns 0 when the payout file was written, -1
// when the pattern was cancelled (the mandrel file stays) or a file or a
// path piece failed (with its message).
int javelin_generate(Session& session, const JavelinValues& v, const std::string& base);

}  // namespace wyndra
