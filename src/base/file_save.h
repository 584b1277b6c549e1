#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace wyndra {

struct Session;

// The one way to save a file of the user's. The new contents go to a unique
// temporary file in the target's own folder, every write checked; only when
// all of it is written, flushed to the disk and closed does the temporary
// take the target's place (an existing file of that name in other letters,
// whose permission bits it keeps). On any failure the temporary is removed
// and the target stays as it was, byte for byte.
//
//   FileSave out(session);
//   if (!out.open(name)) { warning_box_by_number(session, kOpeningMessage); return false; }
//   out.write_record("first line");        // or out.buffer() += ...; out.end_record();
//   out.write("raw text\r\n");             // bytes as they are
//   if (!out.commit()) { warning_box_by_number(session, kWritingMessage); return false; }
//
// A FileSave destroyed without commit() removes its temporary, so an early
// return leaves nothing behind. Inside a SaveGroup the saves of one command
// stand or fall together.
class FileSave {
 public:
  explicit FileSave(Session& session) : session_(session) {}
  FileSave(const FileSave&) = delete;
  FileSave& operator=(const FileSave&) = delete;
  ~FileSave() { discard(); }

  // Starts a save of target (a path, or a bare name in the working folder).
  // False when the file cannot be made there (or the existing one may not be
  // written); error() says why.
  bool open(const std::string& target);
  // The same for a scratch file of the command's own, which is no file of
  // the user's: it stays out of any SaveGroup and is not forced to the disk.
  bool open_scratch(const std::string& path);
  bool is_open() const { return fd_ >= 0; }

  // Text appended here forms the current record (a line); end_record() ends
  // it with LF.
  std::string& buffer() { return buffer_; }
  void end_record();
  void write_record(std::string_view text);
  // Appends bytes as they are (line ends and all).
  void write(std::string_view bytes) {
    // Most writes fit the buffer as it is and leave it short of a flush:
    // no call for them.
    if (bytes.size() <= buffer_.capacity() - buffer_.size() &&
        buffer_.size() + bytes.size() < kFlushSize) {
      buffer_.append(bytes.data(), bytes.size());
      return;
    }
    write_through(bytes);
  }

  // Puts the file, when committed, in place of another target in the same
  // folder, found and checked as open() does. False (the save unchanged)
  // when that file may not be replaced or lies in another folder.
  bool retarget(const std::string& target);

  // Appends what this save holds so far to out, read back from its
  // temporary: a part that must stand after one written later goes to the
  // disk once and is copied, instead of being held in memory. False when it
  // did not write or read whole.
  bool append_to(FileSave& out);

  // True once a write has failed (or nothing is open).
  bool failed() const { return failed_; }
  // Writes what is buffered, flushes, closes and puts the file in the
  // target's place. False when any step failed: the target is untouched.
  bool commit();
  // Gives the save up: the temporary goes, the target stays.
  void discard();

  // The file that is (or was) replaced: the target as found ignoring case.
  const std::string& target() const { return target_; }
  // The errno of the first failure, 0 when there was none.
  int error() const { return error_; }

 private:
  // What the buffer holds before it goes to the file.
  static constexpr std::size_t kFlushSize = std::size_t{1} << 20;
  // write() where the buffer must grow or go to the file.
  void write_through(std::string_view bytes);
  void flush();
  void fail(int error);
  // The target's own name and the mode its replacement takes; false (with
  // errno) when it is no regular file or may not be written.
  bool resolve(const std::string& target, std::string& resolved, mode_t& mode);

  Session& session_;
  int fd_ = -1;
  bool failed_ = true;
  bool scratch_ = false;
  int error_ = 0;
  std::string buffer_;
  std::string target_;
  std::string temporary_;
};

// The name to keep for a file saved as `name`: its folder part as given,
// the file's own name as it stands on disk (an earlier file of that name in
// other letters was replaced and keeps its spelling), so that the name shown
// and used is the one on disk.
std::string name_on_disk(const FileSave& save, const std::string& name);

// Whether a save's error (FileSave::error()) lost data on its way to the
// disk (a full disk, a quota, a device fault), which a buffered save may only
// meet at its commit, as against a file that could not take its place.
bool is_write_error(int error);

// The files a command saves one after another that must stand or fall
// together (a design's mandrel and payout files, an NC program and its sub
// programs). While a group is open on the session, each commit keeps the file
// it replaced aside; keep() at the end drops those. A group destroyed
// without keep() puts every replaced file back and removes the files its
// saves made, so a failed command leaves none of its new files behind.
// A group opened inside another joins the outer one. Once kept, the group
// stands aside: a later save of the command is a save on its own.
class SaveGroup {
 public:
  explicit SaveGroup(Session& session);
  SaveGroup(const SaveGroup&) = delete;
  SaveGroup& operator=(const SaveGroup&) = delete;
  ~SaveGroup();
  void keep();

 private:
  friend void announce_saved(Session& session, std::string line);
  friend class FileSave;
  struct Replaced {
    std::string target;
    std::string set_aside;  // the earlier file; empty when there was none
  };
  // Called by FileSave just before its temporary takes the target's place.
  bool set_aside(const std::string& target, std::string& aside);

  Session& session_;
  bool outer_ = false;
  bool kept_ = false;
  std::vector<Replaced> replaced_;
  std::vector<std::string> announced_;  // shown at keep(), dropped otherwise
};

// Tells the user on the text window that a file was saved ("Created Mandrel
// File>>> ..."). Inside a SaveGroup the line waits for keep(): a file its
// group then puts back was never created.
void announce_saved(Session& session, std::string line);

}  // namespace wyndra
