#pragma once

#include <string>
#include <string_view>

namespace wyndra {

struct Session;
class FileSave;

inline constexpr int kMsgFileOpenError = 257;   // "Error opening file >"
inline constexpr int kMsgFileReadError = 259;   // "Error reading file >"
inline constexpr int kMsgFileWriteError = 867;  // "Error writing file >"

// Message n (8-bit) without its trailing blanks, then a blank and the
// file's name: "Error Reading .PAR file job.PAR"; the message alone for no
// name. The text every warning that names a file shows.
std::string file_warning_text(const Session& session, int n, std::string_view name);

// Message n, a blank and the current payout (or fibre path) file's name, as
// file_warning_box shows them: how a design that could not save its payout
// or fibre path file names it.
[[gnu::cold]] void payout_file_warning(Session& session, int n);
[[gnu::cold]] void fibre_file_warning(Session& session, int n);

// The same for any other file (a mandrel, a control file, a second payout);
// the message alone when no name was given.
[[gnu::cold]] void named_file_warning(Session& session, int n, std::string_view name);

// A command's scratch file (message n, kMsgFileOpenError, kMsgFileReadError
// or kMsgFileWriteError) named by its path: it lies in the temporary folder, on
// another disk than the user's files, and a message naming the payout would
// send the user to the wrong one. With no path (the file was never made)
// the folder it was to be made in.
[[gnu::cold]] void scratch_file_warning(Session& session, int n, std::string_view path);

// A write to the channel a payout's points go to failed: a scratch channel
// is named by its path, else message n names the payout file.
[[gnu::cold]] void payout_channel_warning(Session& session, int n, const FileSave& channel);

}  // namespace wyndra
