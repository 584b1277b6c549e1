#pragma once

#include "mandrel/mandrel_state.h"

namespace wyndra {

struct Session;

// One row of the kinematics table "dump.csv" in the working folder while
// dump_kinematics is set. Point 1 of a payout file starts the table anew
// (header, then its row), so the file holds the last payout file's points.
// A table that cannot be opened is reported once and skipped for that file.
// The table is saved by finish_dump_csv.
void write_dump_csv(Session& session, int point_index, const Vec3& angles, const Vec3& positions,
                    const Vec3& eye, const Vec3& contact, const Vec3& direction,
                    const Vec3& normal);

// Saves the table written since point 1 as "dump.csv" and closes it. A save
// that fails says so and keeps the earlier table; false then. True when the
// table was saved or none was being written.
bool finish_dump_csv(Session& session);

}  // namespace wyndra
