#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/file_save.h"
#include "base/record_reader.h"

namespace wyndra {

struct Session;

inline constexpr int kParNameCapacity = 30;
inline constexpr int kParTagLength = 7;  // characters of the tag that identify a file
inline constexpr int kNoQuestion = -1;

// Catalogue messages of the parameter files.
inline constexpr int kMsgParOpenError = 82;   // "Error opening .PAR file"
inline constexpr int kMsgParReadError = 83;   // "Error Reading .PAR file"
inline constexpr int kMsgParWriteError = 91;  // "Error Writing .PAR file"
inline constexpr int kMsgNoParName = 111;     // "No parametric file name loaded"
inline constexpr int kMsgParWrongType = 112;  // "Invalid parametric file type"

// Status of open_par_file when record 1 could not be read.
inline constexpr int kParTagUnreadable = 2;

// Why a value of a parameter file did not read.
enum class ParValueFault {
  missing,             // the file ends before it
  not_a_number,        // a real that is no finite number
  beyond_range,        // a number too large for any value (1e400)
  not_a_whole_number,  // an integer that is none
};

// Where a parameter file's values stopped reading: the record, the field
// it fills (its label message, or for a dialog's field its caption; neither
// when no field shows it) and why.
struct ParReadFault {
  long record = 0;
  int label = 0;
  // The labels of the record's further fields, for a record of several.
  std::vector<int> more_labels;
  std::string name;
  ParValueFault kind = ParValueFault::missing;
};

// Message 83 and the name of the file that did not read: "Error Reading
// .PAR file job.PAR"; the message alone for no name.
std::string par_read_error_text(const Session& session, std::string_view file);
// The same in the warning box: a file, or its first record, that did not
// read.
void report_par_read_error(Session& session, std::string_view file);
// The same naming the record and, where it has one, the field of the value
// that did not read: "Error Reading .PAR file job.PAR: Fibre Band Width
// (record 6) is not a number".
std::string par_read_fault_text(Session& session, std::string_view file, const ParReadFault& fault);
// Refuses the file with that text in the warning box.
void report_par_read_fault(Session& session, std::string_view file, const ParReadFault& fault);

// Lets the user pick a parameter file and identifies it by its tag (the
// first 7 characters, upper-cased, against the first 7 of each of tags).
//   question: a Yes/No question asked first, kNoQuestion for none.
//   name, name_length (out): the chosen bare name.
//   status (out): 1 the question was answered No; -1 cancelled, a name under
//     5 characters, an unopenable or empty file; kParTagUnreadable record 1
//     did not read; 0 with index > 0 the file is open at record 2; 0 with
//     index 0 the tag is unknown (message 112, file closed).
void open_par_file(Session& session, int question, std::span<const std::string_view> tags,
                   std::string& name, int& name_length, RecordReader& channel, int& status,
                   int& index);

// What the user's pick of a sheet's parameter file came to.
enum class ParPick {
  cancelled,  // no file was picked
  refused,    // name is the file, of another kind or unreadable; message 83 shown
  open,       // name is the file, open in channel at its second record
};

// Lets the user pick the parameter file of the one tag a sheet reads, as
// open_par_file does with no question first.
ParPick pick_sheet_par_file(Session& session, std::string_view tag, RecordReader& channel,
                            std::string& name);

// The tag of a parameter file's first record as the files are identified:
// its first 7 characters, blank-padded, letters a-z upper-cased.
std::string par_file_tag(std::string_view record);

// The place (1..) of the tag among tags, compared on their first 7
// characters; 0 when it is none of them.
int par_tag_index(std::string_view tag, std::span<const std::string_view> tags);

// Opens a parameter file named in a batch list or by a design, by its bare
// name in the working folder; false when it cannot be opened.
bool open_named_par_file(std::string_view name, RecordReader& channel);

// The name a design's output files are named after: the parameter file name
// less its extension (the last four characters when they are a "." and three
// more), else the whole name.
std::string design_stem(std::string_view name);

// Offers the save dialog for a parameter file, starting at design_name.
// After OK design_name becomes the file to write (its stem and ".PAR") and
// true is returned; a cancelled dialog returns false and nothing is written.
bool choose_par_save_name(Session& session, std::string& design_name);

// List-directed records of a parameter file being saved.
class ParWriter {
 public:
  // `kind` names the file in the text window once it is saved.
  explicit ParWriter(Session& session, std::string_view kind = "Parameter file")
      : session_(session), kind_(kind), out_(session) {}
  bool open(const std::string& name) { return out_.open(name); }
  void tag(std::string_view tag) { out_.write_record(tag); }
  void real(double value);
  void integer(int value);
  // A text record without its trailing blanks; an empty text as one blank.
  void text(std::string_view value);
  // Saves the file and names it in the text window: a design writes its own
  // extension and an existing file keeps its letters, so the name the file
  // chooser echoed may not be the file that is there.
  bool commit();

 private:
  Session& session_;
  std::string kind_;
  FileSave out_;
};

}  // namespace wyndra
