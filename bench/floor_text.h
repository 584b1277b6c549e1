// The plain way for a floor to read and write numbers and write a file: std::to_chars or the
// program's own writer into a fixed buffer written out block by block, fsync and a rename into
// place, as a careful writer of a file that a machine winds from must do.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace wyndra::bench {

// x with `digits` significant digits after a blank, trailing zeros kept:
// the fixed form from 0.1 on while the digits hold the whole part, else the
// exponent form.
inline void put_general(std::string& out, double x, int digits) {
  char text[48];
  text[0] = ' ';
  const double magnitude = std::fabs(x);
  std::to_chars_result end{};
  if (magnitude >= 0.1 && magnitude < std::pow(10.0, digits)) {
    const int whole = static_cast<int>(std::floor(std::log10(magnitude))) + 1;
    end = std::to_chars(text + 1, text + sizeof text, x, std::chars_format::fixed,
                        std::max(0, digits - whole));
  } else {
    end = std::to_chars(text + 1, text + sizeof text, x, std::chars_format::scientific, digits - 1);
  }
  out.append(text, end.ptr);
}

// x in the exponent form 0.ddddE+xx with `digits` digits, right-justified in
// `width` columns.
inline void put_exponent(std::string& out, double x, int digits, int width) {
  char mantissa[40];
  const auto end = std::to_chars(mantissa, mantissa + sizeof mantissa, x,
                                 std::chars_format::scientific, digits - 1);
  // mantissa: [-]d.ddd e[+-]xx; the exponent one higher for 0.dddd.
  const char* e = static_cast<const char*>(std::memchr(mantissa, 'e', end.ptr - mantissa));
  int exponent = 0;
  std::from_chars(e + 2, end.ptr, exponent);
  if (e[1] == '-') exponent = -exponent;
  if (x != 0) ++exponent;
  char text[48];
  char* at = text;
  const bool negative = mantissa[0] == '-';
  const char* digit = mantissa + (negative ? 1 : 0);
  if (negative) *at++ = '-';
  *at++ = '0';
  *at++ = '.';
  *at++ = *digit;
  for (const char* d = digit + 2; d < e; ++d) *at++ = *d;
  *at++ = 'E';
  *at++ = exponent < 0 ? '-' : '+';
  const int magnitude = exponent < 0 ? -exponent : exponent;
  *at++ = static_cast<char>('0' + magnitude / 10);
  *at++ = static_cast<char>('0' + magnitude % 10);
  const auto length = static_cast<int>(at - text);
  if (length < width) out.append(static_cast<std::size_t>(width - length), ' ');
  out.append(text, at);
}

// x with `decimals` decimals, right-justified in `width` columns.
inline void put_fixed(std::string& out, double x, int decimals, int width) {
  char text[48];
  // A negative zero is written as zero.
  const auto end =
      std::to_chars(text, text + sizeof text, x == 0 ? 0.0 : x, std::chars_format::fixed, decimals);
  const auto length = static_cast<int>(end.ptr - text);
  if (length < width) out.append(static_cast<std::size_t>(width - length), ' ');
  out.append(text, end.ptr);
}

// n right-justified in `width` columns; asterisks when it does not fit.
inline void put_int(std::string& out, long n, int width) {
  char text[24];
  const auto end = std::to_chars(text, text + sizeof text, n);
  const auto length = static_cast<int>(end.ptr - text);
  if (length > width) {
    out.append(static_cast<std::size_t>(width), '*');
    return;
  }
  if (length < width) out.append(static_cast<std::size_t>(width - length), ' ');
  out.append(text, end.ptr);
}

// The next blank-separated number of rest, taken off its front.
template <class Number>
bool take_number(std::string_view& rest, Number& value) {
  std::size_t i = 0;
  while (i < rest.size() && rest[i] == ' ') ++i;
  const auto [end, error] = std::from_chars(rest.data() + i, rest.data() + rest.size(), value);
  if (error != std::errc()) return false;
  rest.remove_prefix(static_cast<std::size_t>(end - rest.data()));
  return true;
}

// The whole file, to compare a floor's bytes with the command's.
inline std::string whole_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Whether the floor's file holds the command's bytes; when not, says on
// stderr at which line they part, since the benchmark itself can only say
// that its files were not prepared.
inline bool floor_writes_same(const std::string& command_path, const std::string& floor_path) {
  const std::string command = whole_file(command_path);
  const std::string floor = whole_file(floor_path);
  if (!command.empty() && command == floor) return true;
  const auto parting = std::mismatch(command.begin(), command.end(), floor.begin(), floor.end());
  const auto at = static_cast<std::size_t>(parting.first - command.begin());
  const auto line = std::count(command.begin(), parting.first, '\n') + 1;
  const std::size_t start = command.rfind('\n', at == 0 ? 0 : at - 1);
  const std::size_t from = start == std::string::npos || at == 0 ? 0 : start + 1;
  const auto line_of = [from](const std::string& text) {
    return from >= text.size() ? std::string("(nothing)")
                               : text.substr(from, text.find('\n', from) - from);
  };
  std::fprintf(stderr, "%s parts from %s at line %ld:\n  command: %s\n  floor:   %s\n",
               floor_path.c_str(), command_path.c_str(), static_cast<long>(line),
               line_of(command).c_str(), line_of(floor).c_str());
  return false;
}

// All of bytes to fd; false when fd is not open or a write fails.
inline bool write_all(int fd, std::string_view bytes) {
  if (fd < 0) return false;
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// A file written beside its place through one fixed buffer, then synced and
// renamed into place. The buffer's pages are touched once however long the
// file: a floor that held the whole file would touch a fresh page every 4 kB
// of it, which a first run pays for.
class SyncedFile {
 public:
  explicit SyncedFile(const std::string& path)
      : path_(path),
        temporary_(path + ".floor"),
        fd_(::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)) {
    buffer_.reserve(kBlock + 4096);
  }
  ~SyncedFile() {
    if (fd_ >= 0) {
      ::close(fd_);
      ::unlink(temporary_.c_str());
    }
  }
  SyncedFile(const SyncedFile&) = delete;
  SyncedFile& operator=(const SyncedFile&) = delete;

  // Where the next lines go; call line_done() after each.
  std::string& buffer() { return buffer_; }
  void line_done() {
    if (buffer_.size() >= kBlock) flush();
  }
  void append(std::string_view bytes) {
    for (std::size_t at = 0; at < bytes.size();) {
      const std::size_t n = std::min(bytes.size() - at, kBlock);
      buffer_.append(bytes.substr(at, n));
      at += n;
      line_done();
    }
  }
  bool commit() {
    flush();
    const bool ok = fd_ >= 0 && !failed_ && ::fsync(fd_) == 0;
    const bool closed = fd_ >= 0 && ::close(fd_) == 0;
    fd_ = -1;
    return ok && closed && std::rename(temporary_.c_str(), path_.c_str()) == 0;
  }

 private:
  static constexpr std::size_t kBlock = std::size_t{1} << 18;

  void flush() {
    if (!write_all(fd_, buffer_)) failed_ = true;
    buffer_.clear();
  }

  std::string path_;
  std::string temporary_;
  int fd_;
  std::string buffer_;
  bool failed_ = false;
};

// bytes as the file path: written beside it, synced, renamed into place.
// Written straight from bytes: a floor that already holds them pays no copy
// and no buffer pages.
inline bool write_synced(const std::string& path, std::string_view bytes) {
  const std::string temporary = path + ".floor";
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const bool ok = write_all(fd, bytes) && ::fsync(fd) == 0;
  const bool closed = fd >= 0 && ::close(fd) == 0;
  if (ok && closed && std::rename(temporary.c_str(), path.c_str()) == 0) return true;
  if (fd >= 0) ::unlink(temporary.c_str());
  return false;
}

}  // namespace wyndra::bench
