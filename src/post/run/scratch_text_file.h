#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "platform/file_system.h"

namespace wyndra {

class FileSave;

// A unique unnamed file in the folder it is made in (the NC program's,
// never the system's temporary folder), with no name there from the moment
// it is made and freed when it is closed or destroyed:
// the post-processor's sections are built in these, so that no fixed scratch
// name can ever replace a file of the user's, and a run that is killed
// leaves none behind. Its reads and writes go through the host's file
// system, and every failure is kept: a section that did not write or read
// whole is never taken as one that ended.
class ScratchTextFile {
 public:
  ScratchTextFile() = default;
  ScratchTextFile(const ScratchTextFile&) = delete;
  ScratchTextFile& operator=(const ScratchTextFile&) = delete;
  ScratchTextFile(ScratchTextFile&& other) noexcept { *this = std::move(other); }
  ScratchTextFile& operator=(ScratchTextFile&& other) noexcept {
    if (this != &other) {
      remove();
      stream_ = std::exchange(other.stream_, nullptr);
      buffer_ = std::move(other.buffer_);
      save_ = std::exchange(other.save_, nullptr);
      as_program_lines_ = other.as_program_lines_;
      disk_ = other.disk_;
      path_ = std::move(other.path_);
      other.path_.clear();
      failed_ = other.failed_;
    }
    return *this;
  }
  ~ScratchTextFile() { remove(); }

  // Starts a new empty file in folder, removing the one held before. false
  // when no file could be made.
  bool create(platform::FileSystem& disk, const std::string& folder);
  // Sends the lines straight into a save instead: as written, or each as it
  // is copied into an NC program (without a CR at its end and without
  // trailing blanks and NULs, a blank line as one blank). A section need then
  // not be written twice, and no scratch file holds it. It cannot be read
  // back.
  void attach(FileSave& out, bool as_program_lines);
  bool is_open() const { return stream_ != nullptr || save_ != nullptr; }
  bool is_attached() const { return save_ != nullptr; }
  // The save an attached section writes into, and whether its lines go as
  // the program takes them: a writer that fills a line in place may put it
  // there itself.
  FileSave* attached_save() const { return save_; }
  bool as_program_lines() const { return as_program_lines_; }
  std::FILE* stream() const { return stream_; }

  // Appends the text and a line end.
  void write_line(std::string_view text);
  // Back to the start for reading; false when the file is not open, a write
  // failed (also one still buffered) or the seek fails. An attached section
  // only says whether every line went out.
  bool rewind();
  // The next line without its line end: 1 read, 0 at the end, -1 on an error.
  int read_line(std::string& line);
  // Appends the whole file, from its start, to out as it stands; false when
  // it did not read (or write) whole.
  bool copy_to(FileSave& out);
  // True once a write (or read) has failed; set_failed() marks a section
  // that lost lines on their way into it.
  bool failed() const;
  void set_failed() { failed_ = true; }
  // Whether lines were lost on their way in (set_failed), as against a
  // write that failed.
  bool lost_lines() const { return failed_; }
  // Closes and deletes the file.
  void remove();

 private:
  std::FILE* stream_ = nullptr;
  std::unique_ptr<char[]> buffer_;  // the stream's, while it is open
  FileSave* save_ = nullptr;
  bool as_program_lines_ = true;
  platform::FileSystem* disk_ = nullptr;
  std::string path_;  // only while its name could not be removed
  bool failed_ = false;
};

}  // namespace wyndra
