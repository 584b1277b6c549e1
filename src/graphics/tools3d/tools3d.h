#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "base/vectors.h"
#include "platform/dialog_model.h"

namespace wyndra {

struct Session;

// Poses the payout head at every payout point of the last circuit and
// reports the payout slots at which it meets a mandrel node or, while the
// "Static Scene" list is shown, a static scene triangle.
void head_clash_check(Session& session);

// The head's pose at a payout point (eye E, unit free fibre direction u,
// fibre point F with its surface normal nF): its position in the machine
// frame, where the mandrel is turned by A about X, and the angles A, about Y
// and about Z in radians; false where no head stands.
using HeadPose = std::function<bool(const Vec3& E, const Vec3& u, const Vec3& nF, const Vec3& F,
                                    Vec3& position, Vec3& angles)>;
// The check with the head posed by `pose` in place of the simulation's
// kinematics.
void head_clash_check(Session& session, const HeadPose& pose);

// Sorts the mandrel nodes into ten x-slabs with bounding spheres and draws
// the first `shown` of them as "Clash Zones".
void clash_zones_list(Session& session, int shown);

// Tests the free fibre of every payout point of the last circuit against the
// mandrel's elements; marks the crossings in "Payout Intersections" and
// makes them the selected points.
void self_intersection_check(Session& session);

// Moves the payout point of selected record k sideways by the distance,
// along the normal of the plane of its free fibre and the payout path.
// 0 done, -1 no such normal (or no next payout point), -2 no record for k.
int adjust_payout_point(Session& session, int point, double distance);

// Writes the current payout file again as <name>_A.pay with the adjusted
// payout points, each announced by an "ANR16" record. status 0 once the
// file is whole, -1 otherwise.
void apply_pay_adjustments(Session& session, int& status);

// Reads a cloud-point file the user picks into the point database: mode 0
// replaces the nodes, 1 appends them. status 0 after a read (or a name too
// short to read), the file dialog's status after a cancel, the open error,
// or kCsvNoDataLine for a file without a data line.
inline constexpr int kCsvNoDataLine = -1;
void read_csv_frame(Session& session, int mode, int& status);

// Dialog 116 "Make Movie", with its procedure.
inline constexpr int kMakeMovieDialog = 116;
std::unique_ptr<platform::Dialog> make_movie_dialog(Session& session);
void make_movie_dialog_init(Session& session, platform::Dialog& dialog);
void make_movie_dialog_proc(Session& session, platform::Dialog& dialog, int id, int notification);

}  // namespace wyndra
