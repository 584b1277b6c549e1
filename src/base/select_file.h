#pragma once

#include <string>
#include <string_view>

namespace wyndra {

struct Session;

// Asks the user for a file of a kind (file_kinds.h) and hands back its name
// without the folder; the chosen file's folder becomes the working folder, in
// which callers open it by that bare name.
//   mode 1 opens an existing file; any other value chooses a name to save under.
//   file_name (in) is offered as the starting name when preset is 1 and
//     name_length is non-zero; (out) the bare name, cut to capacity
//     characters, or empty after a cancel.
//   capacity is the caller's name field size: names longer than capacity - 4
//     are refused with "Name too long" unless status comes in as -99.
//   name_length (out) is the bare name's full length, 0 after a cancel.
//   default_extension (".MND"): a name with a different extension is asked
//     again, for the kinds that check it, without a message unless
//     explain_other_kind is set (for a chooser where another kind is an easy
//     slip, told why it is asked again).
//   status (out) 0 when a file was chosen, -1 when the user cancelled.
void select_file(Session& session, int kind, int mode, std::string& file_name, int capacity,
                 int& name_length, std::string_view default_extension, int preset, int& status,
                 bool explain_other_kind = false);

}  // namespace wyndra
