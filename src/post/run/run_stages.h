#pragma once

#include <string>
#include <string_view>

namespace wyndra {

struct Session;
class RecordReader;

inline constexpr int kMsgNcOpenError = 60;    // "Error opening NC file"
inline constexpr int kMsgNcWriteError = 866;  // "Error writing NC file"

// The stages of a post-processor run. Each returns 0 to go on and -1 when
// the run ends (after its own message, or silently for a cancel).

// The payout or control file of the run, the names built from it, the NC
// program opened and its top block written, the sections started.
int open_run_input(Session& session, std::string& control_name);
// Reads the control file's item count ("SPCTL" marks two feed lines an item).
int open_control_file(Session& session, RecordReader& control);
// Opens the NC program (asking before it replaces one), writes its top
// block and starts the sections.
int start_nc_output(Session& session);
// The next control-file item (or the single payout file): its name, repeat
// count, feed lines and sub-program number and name.
int take_next_item(Session& session, RecordReader& control);
// Header, mandrel and scan of the item's payout file (first pass).
int read_payout_header(Session& session);
// Opens the payout file again and reads the header variables the run uses
// (once per expansion cycle); the reader stands at the first point.
int reopen_payout_file(Session& session, RecordReader& pay);
// The questions and the machine geometry, at the first payout file.
int set_up_run(Session& session);
// The per-file state the point loop starts from.
void start_payout_file(Session& session);
// The points of the open payout file (one expansion cycle), read from pay.
int process_points(Session& session, RecordReader& pay);
// A payout increments file (type 40).
int process_increments(Session& session, RecordReader& pay);
// End of a payout file: totals, start-position block, sub-program file.
int end_payout_file(Session& session, bool more_items);
// Starts the save the sub programs go into where they do not follow the
// program's start (every mode but 0), and points the section at it; false
// after message 60.
bool start_sub_program_save(Session& session);
// Saves the sub-program section as its own file (a name the run has not
// written or read before) and lists it; -1 after message 60 or 866.
int write_sub_program_file(Session& session, std::string_view name);
// End of the run: main program, joining and naming of the output files.
int assemble_nc_program(Session& session);
// The end-of-run summary and the offer to open the results in the editor.
void show_run_results(Session& session);

// A scratch section that did not write or read whole: the text window says
// which (code), message 866 names the NC program, and the run ends (-1).
int scratch_section_failed(Session& session, std::string_view code);

// True when two file names are the same ignoring letter case.
bool same_file_name(std::string_view a, std::string_view b);

// A section's line as an NC program takes it: without a CR at its end and
// without trailing blanks and NULs, a blank line as one blank.
std::string_view nc_program_line(std::string_view line);

// The written file of a bare name in the working folder; refuses (false,
// after a message) a name that is not bare or that this run has already
// written or read, so that nothing the run made is overwritten.
bool may_write_output(Session& session, std::string_view name);

}  // namespace wyndra
