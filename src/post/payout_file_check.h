#pragma once

namespace wyndra {

struct Session;

// "Test3": reads the current payout file line by line and checks it, the
// header first, then every point record with its machine axis values for
// machine type 4. Only failures are shown.
void payout_file_check(Session& session);

// The check of one read: 0 when status is 0 (line_no then counts on),
// otherwise 1 after warning 57 and "Error line <line_no>" in the text window.
int report_line_error(Session& session, int status, int& line_no);

}  // namespace wyndra
