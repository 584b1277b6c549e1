#pragma once

#include "platform/dialog_model.h"

namespace wyndra {

struct Session;

inline constexpr int kStartPositionDialog = 122;

// The controls of the Start Position and Direction dialog.
namespace start_position_control {
inline constexpr int x = 1009;  // start point
inline constexpr int y = 1046;
inline constexpr int z = 1058;
inline constexpr int by_double_click = 1362;
inline constexpr int by_typing = 1363;
inline constexpr int adjust_to_symmetry = 1364;
inline constexpr int direction_list = 1346;
inline constexpr int dx = 1060;  // start direction
inline constexpr int dy = 1062;
inline constexpr int dz = 1063;
inline constexpr int patch = 1010;
inline constexpr int edge_first = 1011;
inline constexpr int edge_second = 1012;
inline constexpr int check_data = 1365;
inline constexpr int picked = 1366;  // hidden: the 3D window's pick arrives here
inline constexpr int help = 1055;
}  // namespace start_position_control

// The procedure of dialog 122: initialisation, then every user action.
void start_position_dialog_init(Session& session, platform::Dialog& dialog);
void start_position_dialog_proc(Session& session, platform::Dialog& dialog, int id,
                                int notification);

// The start computation of "Check Data" and OK: snaps the typed point onto
// the patch mesh, projects the direction into the patch found there and sets
// up circuit 1 from the point to the patch edge it runs to first; then draws
// the "Start Data" arrow. Returns 0 when circuit 1 stands; 1 after message
// 460 (a field that does not read, or a point or direction of length below
// 0.001), which changes nothing; -99 when no patch lies under the point or no
// edge ahead of it; -1 for a direction normal to the patch, -2 for a
// degenerate plane, -3 for a patch of fewer than three nodes.
int start_position_check(Session& session, platform::Dialog& dialog);

}  // namespace wyndra
