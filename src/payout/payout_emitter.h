#pragma once

#include "mandrel/mandrel_state.h"
#include "payout/emitter_state.h"

namespace wyndra {

struct Session;

// Flag values of emit_path_point.
inline constexpr int kEmitWrite = 0;        // write, add to the circuit length
inline constexpr int kEmitComputeOnly = 1;  // only compute the eye
// Any other flag writes without adding to the circuit length.

// Status values of emit_path_point; negative ones mean nothing was written.
inline constexpr int kEmitWritten = 0;
inline constexpr int kEmitSkipped = 1;      // within 0.01 of the last written point
inline constexpr int kEmitComputed = 2;     // flag 1: eye computed, nothing written
inline constexpr int kEmitNoEye = -1;       // the clearance mode yields no eye here
inline constexpr int kEmitWriteError = -2;  // the payout file could not be written
inline constexpr int kEmitYawFailed = -3;   // written, with the yaw solver's fallback eye

// Starts a payout file: the count, the circuit length and the reported faults
// start over. Designs call it before the first point of each file.
void start_payout_emission(EmitterState& emitter);

// Carries the local point, direction and third vector into the machine frame
// (rotation by the placement angles about X, then Y, then Z, then the
// translation; or the spine frame in spine mode), places the payout eye by
// the clearance mode and writes the point record on channel 10 (mode 1: the
// point listing on channel 13). Returns one of the statuses above; eye keeps
// what it held when no eye is computed.
int emit_path_point(Session& session, Vec3& eye, int flag, const Vec3& point, const Vec3& direction,
                    const Vec3& normal, const Vec3& translation, const Vec3& angles);

// The moving frame of the spine mandrel at station s: columns t, u, w of frame
// (each unit) and the origin; the identity frame outside the spine.
void spine_frame_at(const MandrelState& mandrel, double s, Mat3& frame, Vec3& origin);

// The eye on the elliptic-cylinder envelope of plate windings, at most lmax
// from P along D, held between the two end planes.
void envelope_payout_point(Vec3& eye, const Vec3& p, const Vec3& d,
                           const std::array<double, 2>& endx, const std::array<double, 4>& ellipse,
                           double lmax);

// Writes one annotation record on channel 10; false when the channel is not
// open or the write failed.
bool write_payout_line(EmitterState& emitter, std::string_view text);

}  // namespace wyndra
