#include "post/run/scratch_text_file.h"

#include <stdio.h>
#include <stdlib.h>

#include <cerrno>

#include "base/file_save.h"
#include "post/run/run_stages.h"

namespace wyndra {
namespace {

// The stream's calls, passed to the host's file system.
struct Cookie {
  platform::FileSystem* disk;
  int fd;
};

ssize_t cookie_read(void* cookie, char* buffer, std::size_t size) {
  auto* c = static_cast<Cookie*>(cookie);
  for (;;) {
    const ssize_t n = c->disk->read(c->fd, buffer, size);
    if (n < 0 && errno == EINTR) continue;
    return n;
  }
}

ssize_t cookie_write(void* cookie, const char* buffer, std::size_t size) {
  auto* c = static_cast<Cookie*>(cookie);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = c->disk->write(c->fd, buffer + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  // Fewer bytes than asked marks the stream failed.
  return static_cast<ssize_t>(done);
}

int cookie_seek(void* cookie, off64_t* offset, int whence) {
  auto* c = static_cast<Cookie*>(cookie);
  const off_t at = c->disk->seek(c->fd, static_cast<off_t>(*offset), whence);
  if (at < 0) return -1;
  *offset = at;
  return 0;
}

int cookie_close(void* cookie) {
  auto* c = static_cast<Cookie*>(cookie);
  const int status = c->disk->close(c->fd);
  delete c;
  return status;
}

}  // namespace

std::string_view nc_program_line(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  const auto last = line.find_last_not_of(std::string_view(" \0", 2));
  return last == std::string_view::npos ? std::string_view(" ") : line.substr(0, last + 1);
}

bool ScratchTextFile::create(platform::FileSystem& disk, const std::string& folder) {
  remove();
  std::string pattern = folder + "/wyndra_nc_XXXXXX";
  const int fd = disk.create_unique(pattern);
  if (fd < 0) return false;
  auto* cookie = new Cookie{&disk, fd};
  stream_ = ::fopencookie(
      cookie, "w+b", cookie_io_functions_t{cookie_read, cookie_write, cookie_seek, cookie_close});
  if (!stream_) {
    delete cookie;
    disk.close(fd);
    disk.remove(pattern);
    return false;
  }
  // Sections of a million-point program are written line by line: a buffer
  // of 64 KB keeps the calls to the file system few and maps no memory of
  // its own in a fresh process. The C library takes a size only with a
  // buffer of the caller's (given none, a cookie stream gets 8 KB).
  constexpr std::size_t kBufferSize = std::size_t{1} << 16;
  buffer_ = std::make_unique_for_overwrite<char[]>(kBufferSize);
  std::setvbuf(stream_, buffer_.get(), _IOFBF, kBufferSize);
  disk_ = &disk;
  // Only the stream keeps the file from here on: a run that is killed leaves
  // nothing in the temporary folder. Where the name cannot go now, it goes
  // when the file is removed.
  if (disk.remove(pattern) != 0) path_ = pattern;
  failed_ = false;
  return true;
}

void ScratchTextFile::attach(FileSave& out, bool as_program_lines) {
  remove();
  save_ = &out;
  as_program_lines_ = as_program_lines;
  failed_ = false;
}

bool ScratchTextFile::failed() const {
  return failed_ || (save_ != nullptr && save_->failed());
}

void ScratchTextFile::write_line(std::string_view text) {
  if (save_ && !as_program_lines_) {
    save_->write_record(text);
    return;
  }
  if (save_) {
    // Each line of the text as the program takes it.
    for (;;) {
      const auto end = text.find('\n');
      save_->write_record(nc_program_line(text.substr(0, end)));
      if (end == std::string_view::npos) return;
      text.remove_prefix(end + 1);
    }
  }
  if (!stream_) {
    failed_ = true;
    return;
  }
  if (::fwrite_unlocked(text.data(), 1, text.size(), stream_) != text.size() ||
      ::fputc_unlocked('\n', stream_) == EOF)
    failed_ = true;
}

bool ScratchTextFile::rewind() {
  if (save_) return !failed();
  if (!stream_) return false;
  if (std::fflush(stream_) != 0 || std::ferror(stream_)) failed_ = true;
  if (failed_) return false;
  return std::fseek(stream_, 0, SEEK_SET) == 0;
}

int ScratchTextFile::read_line(std::string& line) {
  line.clear();
  if (!stream_) return -1;
  char* buffer = nullptr;
  std::size_t capacity = 0;
  const ssize_t n = ::getline(&buffer, &capacity, stream_);
  if (n < 0) {
    std::free(buffer);
    if (!std::ferror(stream_)) return 0;
    failed_ = true;
    return -1;
  }
  line.assign(buffer, static_cast<std::size_t>(n));
  std::free(buffer);
  if (!line.empty() && line.back() == '\n') line.pop_back();
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return 1;
}

bool ScratchTextFile::copy_to(FileSave& out) {
  if (save_ || !rewind()) return false;
  char chunk[1 << 16];
  std::size_t n = 0;
  while ((n = std::fread(chunk, 1, sizeof chunk, stream_)) > 0) out.write({chunk, n});
  if (std::ferror(stream_)) failed_ = true;
  return !failed_ && !out.failed();
}

void ScratchTextFile::remove() {
  save_ = nullptr;
  if (stream_) {
    std::fclose(stream_);
    stream_ = nullptr;
  }
  buffer_.reset();
  if (!path_.empty()) {
    if (disk_) disk_->remove(path_);
    path_.clear();
  }
}

}  // namespace wyndra
