#pragma once

#include <string>

namespace wyndra {

struct Session;
struct PayoutHeader;

// Writes the payout file payout_file_name from a provisional payout file (a
// scratch file of the design): a fresh header from the arguments, whose
// point count is the number of points written, then every record that
// follows the provisional header's point count, each without its trailing
// blanks. Returns 0, or -1 after logging "COULD NOT RENAME FILE IN SUB-DOME"
// when the provisional file cannot be read or the payout file written (the
// earlier payout file is then kept); the warning names the file that failed,
// the provisional one by its path.
int merge_subdome_pay(Session& session, const std::string& provisional, const PayoutHeader& header);

}  // namespace wyndra
