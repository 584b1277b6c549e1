#pragma once

#include <string_view>

namespace wyndra {

struct Session;
class RecordReader;
struct KeptPayRecords;

// Modes of read_pay.
inline constexpr int kReadPayAll = 0;       // header and every point record
inline constexpr int kReadPayKeepOpen = 1;  // header only; the channel stays at the first body line
inline constexpr int kReadPayHeaderOnly = 2;  // header only

// Loads the payout file named by payout_file_name (leading blanks removed,
// opened by exact name, else the one file matching it ignoring case): the
// header into the payout and mandrel globals and reapay_vars (keys already
// there keep their values), the point records into the current circuit of the
// fibre path store from slot 1 on, two slots per record (fibre point with its
// normal, then the eye point). For header-only modes the circuit count is the
// stated point count, otherwise twice the records read. An increments file
// (type 40) fills the slots with its feed rates and axis increments.
// Returns 0, or -1 after a message: the file cannot be opened, its header or
// a record does not read, it ends before its stated count, it is of an old
// layout, or it holds more records than the store takes. Whatever follows the
// stated count (more records, ^Z, NULs, text) is not read.
int read_pay(Session& session, int mode, RecordReader& channel);
// The same with a channel of its own, closed afterwards in every mode.
int read_pay(Session& session, int mode);

// read_pay(kReadPayAll) of the file just written, its header read from the
// file and its point records taken from what the writer kept of them, which
// are what their text reads back as. Kept records that are not whole, or
// not as many as the file states, leave it to the file.
int read_pay_kept(Session& session, const KeptPayRecords& kept);

// The same on a channel already open at the start of a payout file; name is
// the file name the messages show.
int read_pay_opened(Session& session, int mode, RecordReader& channel, std::string_view name);

}  // namespace wyndra
