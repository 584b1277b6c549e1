#pragma once

#include <optional>
#include <string>

namespace wyndra {

struct Session;

// The thickness build-up of the current fibre path (one circuit in the store,
// on the current X,R mandrel), run by Create Payout before it makes the
// payout. It shows dialog 139 "Thickness  Options" when interactive is 1
// and no_dialog is not 1, plots the relative thickness over the profile view
// and shows the summary when interactive is 1, and sets no_passes,
// band_width, circuit_fibre_length, the thickness options and the payout
// option flags (session.payout.build_up). write_thk, write_th2 and
// update_mandrel report the dialog's three file boxes (0 without the dialog).
// With write_thk it leaves the per-point scratch file for
// write_thickness_files. status 0; negative when the command must end: -1
// after a message or a log record (a path point off the profile, no profile
// to plot on, a scratch file that cannot be written, a path whose coverage
// radius is 0 everywhere, a band width that gives less than half a cycle or
// more cycles than a payout records), -2 when the user left the dialog with values that
// do not validate. A negative status leaves no scratch file.
void BILDUP(Session& session, int interactive, int& write_thk, int& write_th2, int& update_mandrel,
            int no_dialog, int& status);

// Fills the thickness options with their defaults and the current material's
// values; with skip_material_dialog other than 1 it first runs the material
// dialogs. status is theirs, else 0.
void set_thickness_material_defaults(Session& session, int skip_material_dialog, int& status);

// Runs after BILDUP with its three file flags: writes the .TH2 table for a
// mandrel without a symmetry end, turns the scratch file into the .THK file
// the user names, and with update_mandrel saves the profile grown by the
// thickness as a new mandrel file, the mandrel in memory staying the one
// wound on. status 0, or negative after a message; Create Payout goes on
// either way. The scratch file is gone afterwards.
void write_thickness_files(Session& session, int write_thk, int write_th2, int update_mandrel,
                           int& status);

// Writes the .TH2 thickness table of the current path (named from
// work_file_name) and sets thickness_file_name to its name. status 0, or
// negative after a message with no table written.
void write_th2_file(Session& session, int& status);

// The same in two steps, so that a command can make the table of the path
// as it stands and write it only once all else it writes is made: the
// table's name and text (nullopt, status negative, after a message when it
// cannot be made), then the file.
struct Th2File {
  std::string name;
  std::string text;
};
std::optional<Th2File> make_th2_file(Session& session, int& status);
void save_th2_file(Session& session, const Th2File& table, int& status);

// Deletes the scratch file a build-up left when its command ends before
// write_thickness_files has run; nothing when there is none.
void discard_thickness_scratch(Session& session);

}  // namespace wyndra
