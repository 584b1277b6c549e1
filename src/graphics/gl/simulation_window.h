#pragma once

#include "base/vectors.h"

namespace wyndra {

struct Session;
struct PlaybackState;

// The 3D window's event handling (the window procedure of the 3D window):
// paint, resize, mouse, double click and keys. Positions are client pixels,
// y growing downward.

// Paints the registry's shown lists and the caption; while playing, composes
// the frame of the current slot, advances the slot and asks the host for the
// next paint after 20 ms plus the delay.
void simulation_paint(Session& session);
void simulation_resize(Session& session, int width, int height);
// Zoom, turn or pan while stopped (buttons: platform::GlButtons).
void simulation_mouse_move(Session& session, int x, int y, int buttons);
// While paused: the 3D point under the cursor, reported and handed to the
// dialog that asked for it.
void simulation_double_click(Session& session, int x, int y);
// Q closes, P pauses, Z stops, H shows help.
void simulation_char(Session& session, int character);

// The head and free fibre of the frame at playback_slot, posed by the
// machine kinematics, into the frame list.
void compose_frame(Session& session);

// The payout head's pose at a payout point (eye P, free fibre direction D,
// fibre point Q with its surface normal N) for the playback's machine type:
// the head's position in the machine frame, where the mandrel is turned by
// A about X, and the angles it is drawn with, A, about Y and about Z in
// radians. A point the type's kinematics refuse turns the playback to type
// 4, after their message, and is posed as type 4. False when no type could
// pose it: no head stands there. The simulation draws the head so, and the
// head clash check tests it so.
bool pose_payout_head(Session& session, PlaybackState& playback, const Vec3& P, const Vec3& D,
                      const Vec3& N, const Vec3& Q, Vec3& position, Vec3& angles);

// Height of the virtual trackball of radius r above the point (x, y).
double trackball_depth(double r, double x, double y);

// The caption drawn at the foot of the 3D window: 80 characters.
inline constexpr const char* kSimulationCaptionAddress = "www.wyndra.example";

}  // namespace wyndra
