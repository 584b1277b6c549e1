#pragma once

#include <string>

#include "payout/emitter_state.h"

namespace wyndra {

struct Session;

// The point records of the payout file a design writes, kept as they are
// written so that the view after the design takes them from memory instead
// of reading its own file back. Kept only while a view is to follow.
struct WrittenPayout {
  bool expected = false;  // a view follows the design now running
  bool filling = false;   // the records are being kept for the file being written
  std::string file_name;  // the file the records are of, once it is saved
  KeptPayRecords records;
};

// A view of the payout follows the design about to run: its records are kept.
// Whatever was kept of an earlier file is forgotten.
void expect_payout_view(Session& session);
// Forgets what was kept; nothing more is kept until the next expect.
void forget_written_payout(Session& session);

// Where the emitter keeps the records of the payout file the design is
// about to write (start over), or null when no view follows.
KeptPayRecords* keep_written_payout(Session& session);
// The payout file payout_file_name has been saved from the records being
// kept: they are now that file's.
void written_payout_saved(Session& session);

// Shows the payout file payout_file_name, as view_pay_file(session, 1)
// does: its point records from what was kept when they are that file's,
// else from the file. What was kept is forgotten.
void view_design_payout(Session& session);

}  // namespace wyndra
