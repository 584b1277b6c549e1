#pragma once

#include <vector>

#include "payout/creation/payout_output.h"

namespace wyndra {

struct Session;
struct PayoutRun;
struct PreparedPath;

// The three file boxes of the Thickness Options dialog.
struct ThicknessFiles {
  int write_thk = 0;
  int write_th2 = 0;
  int update_mandrel = 0;
};

// Create Payout Path: turns the current fibre path into a payout file. With
// read_fibre_file 1 the header variables are cleared and the fibre path file
// is read first (chosen in the file dialog unless use_current_file is 1,
// which reads fibre_file_name), and the payout file is named in the save
// dialog; with 0 the current path and header variables are used and the
// payout goes to payout_file_name. no_view 1 leaves the payout unshown.
// status 0 when the payout file was written, negative when it was not (the
// failing step's status).
void create_payout(Session& session, int use_current_file, int read_fibre_file, int no_view,
                   int& status);

// The X,R route after the thickness build-up has run on the path cut at its
// hoops: the band pattern, the thickness files, the fitted and mirrored
// path, the eyes and the payout file (named in the dialog with
// read_fibre_file 1). Returns 0, or the failing stage's negative status.
int payout_after_build_up(Session& session, PreparedPath& prepared, const ThicknessFiles& files,
                          int read_fibre_file);

// The merge values of the payout points the eye placement left: the axes of
// machine type 4 for each.
std::vector<MergeAxes> payout_merge_axes(Session& session, const PayoutRun& run);
// The runs those values give, found point by point without keeping them.
MergeRuns payout_merge_runs(Session& session, const PayoutRun& run);

}  // namespace wyndra
