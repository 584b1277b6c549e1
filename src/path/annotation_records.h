#pragma once

namespace wyndra {

struct Session;

// Annotation records of the path kernel on the payout file the emitter
// writes; false when that file is not open or the write failed.

// "ANR05" with the count of the run that follows, as ten digits.
bool write_anr05_record(Session& session, int count);
// "ANR10": the eye has left the radius it started the pass on.
bool write_anr10_record(Session& session);

}  // namespace wyndra
