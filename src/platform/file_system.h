#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

namespace wyndra::platform {

// The OS calls through which the system saves files and keeps its scratch
// files, each as the call it stands for: a result below 0 (or false) with
// errno set on failure. The real host passes them to the OS. The fake host's
// can fail them as a full, read-only or failing disk would, so that every
// writer is tested on one.
class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // mkostemp: path_template ends in "XXXXXX", replaced by the name made. A
  // descriptor open for reading and writing, or -1.
  virtual int create_unique(std::string& path_template);
  // open(2) for writing, the file created (mode 0666 less the umask) when
  // it is missing and left as it is otherwise (the log file).
  virtual int open_for_writing(const std::string& path);
  virtual ssize_t write(int fd, const void* data, std::size_t size);
  virtual ssize_t read(int fd, void* data, std::size_t size);
  virtual off_t seek(int fd, off_t offset, int whence);
  // fsync(2): the data on the disk, where a full disk may still say so.
  virtual int sync(int fd);
  virtual int close(int fd);
  virtual int set_mode(int fd, mode_t mode);
  virtual int rename(const std::string& from, const std::string& to);
  virtual int link(const std::string& from, const std::string& to);
  virtual int remove(const std::string& path);
  // access(2) with W_OK: may this process write the file, or make files in
  // the folder?
  virtual bool can_write(const std::string& path);
  // mkdir -p with mode 0700 for the folders it makes; true when the folder
  // stands afterwards.
  virtual bool make_folders(const std::string& path);

  // The mode a new file gets: 0666 less the process's umask.
  static mode_t new_file_mode();
};

}  // namespace wyndra::platform
