#pragma once

namespace wyndra {

struct Session;

// Message n, a blank and the current payout (or fibre path) file's name, as
// file_warning_box shows them: how a design that could not save its payout
// or fibre path file names it.
[[gnu::cold]] void payout_file_warning(Session& session, int n);
[[gnu::cold]] void fibre_file_warning(Session& session, int n);

}  // namespace wyndra
