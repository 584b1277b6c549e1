#pragma once

namespace wyndra {

struct Session;

// The feed value and time of the current move (session.post.feed), by the
// feed type in force, within the axis speed and acceleration limits and the
// "$FEED-MAX"/"$FEED-MIN" clamp; adds the time to the winding time and
// raises the payout file's row of the axis speed summary. first_move is 1
// for the first move of a sub program, which is never lengthened for
// acceleration. A maximum speed, acceleration or "$FEED-MAX" of 0 or less
// sets no limit. Returns 0, or -1 after a message when the move has no
// defined time (a feed of 0 or less, an increment that is not a number).
int nc_feed_rate(Session& session, int first_move);

// The same under "$FEED-CALC-METHOD" 1: the winding speed is a percentage
// of the axes' maximum speeds and nc_feed becomes the move time. Leaves the
// axis speed summary alone.
int nc_feed_rate_method1(Session& session, int first_move);

}  // namespace wyndra
