#pragma once

#include <string>
#include <string_view>

namespace wyndra {

// The log file wyndra.log, open for the whole run and held with an exclusive
// lock so that a second instance cannot open it.
class LogFile {
 public:
  LogFile() = default;
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;
  ~LogFile();

  // Opens (and empties) the file; false when it cannot be opened or another
  // process holds it; error() then says which (EWOULDBLOCK for the lock).
  bool open(const std::string& path);
  int error() const { return error_; }
  bool is_open() const { return fd_ >= 0; }
  const std::string& path() const { return path_; }
  // Writes the text followed by a line end.
  void write_line(std::string_view text);
  void close();

 private:
  int fd_ = -1;
  int error_ = 0;
  std::string path_;
};

}  // namespace wyndra
