#pragma once

namespace wyndra {

struct Session;

// Writes the run-length record "ANR05" with the count as ten digits on the
// payout file; false when it could not be written.
bool write_anr05_record(Session& session, int count);

}  // namespace wyndra
