#pragma once

namespace wyndra {

struct Session;

// Gives every configuration variable its default, the first step of every
// read. "$AX-3-ROTN-OFFSET", "$FEED-MAX", "$FEED-MIN", "$FEED-DEFAULT-START",
// "$FEED-DEFAULT-WIND", "$LEN_UNIT_NAME", "$PAY-TYPE" and "$NO-SUBS" keep
// their values. All six axes become present, labelled A B C X Y Z.
void set_sm_defaults(Session& session);

}  // namespace wyndra
