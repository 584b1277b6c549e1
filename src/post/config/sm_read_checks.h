#pragma once

namespace wyndra {

struct Session;

// What a read does once the file's values are in: left-adjusts the texts
// that need it, blanks an unbracketed "$USER-SET-PP-OPT-OFF", checks the
// ranges (each failure one diagnostic, the value kept), converts
// "$MAX-AX-3-INCR" to radians, sets the inch flag from "$LEN_UNIT_NAME" and
// derives the label lengths, the eye yaw limit and the axis resolutions.
void apply_read_checks(Session& session, int& errors);

}  // namespace wyndra
