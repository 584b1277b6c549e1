#include "base/file_save.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <utility>

#include "base/folder_paths.h"
#include "base/session.h"
#include "base/text_output.h"

namespace wyndra {
namespace {

constexpr std::size_t kFirstBuffer = 1 << 16;

struct PathParts {
  std::string folder;  // empty for the working folder
  std::string name;
};

PathParts split(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return {"", path};
  return {path.substr(0, slash == 0 ? 1 : slash), path.substr(slash + 1)};
}

std::string join(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// A unique file beside target, hidden while it is being written.
int create_beside(platform::FileSystem& disk, const std::string& target, std::string& made) {
  const PathParts parts = split(target);
  made = join(parts.folder, "." + parts.name + ".wyndra-XXXXXX");
  return disk.create_unique(made);
}

// A file that outgrows the first buffer takes the whole flush size at once,
// not by doubling past it; that size is large enough that a 200,000-point
// payout takes few system calls.
void make_room(std::string& buffer, std::size_t bytes, std::size_t flush_size) {
  if (buffer.size() + bytes > buffer.capacity() && buffer.capacity() < flush_size)
    buffer.reserve(flush_size + 4096);
}

void log_failure(Session& session, const std::string& what, const std::string& path, int error) {
  if (!session.program.log.is_open()) return;
  session.program.log.write_line(" " + what + " " + path + ": " + std::strerror(error));
}

}  // namespace

bool FileSave::open_scratch(const std::string& path) {
  const bool opened = open(path);
  scratch_ = true;
  return opened;
}

bool FileSave::open(const std::string& target) {
  discard();
  scratch_ = false;
  buffer_.clear();
  error_ = 0;
  failed_ = true;
  platform::FileSystem& disk = session_.host.file_system();
  mode_t mode = 0;
  if (!resolve(target, target_, mode)) {
    fail(errno);
    return false;
  }
  fd_ = create_beside(disk, target_, temporary_);
  if (fd_ < 0) {
    temporary_.clear();
    fail(errno);
    return false;
  }
  if (disk.set_mode(fd_, mode) != 0) {
    fail(errno);
    discard();
    return false;
  }
  failed_ = false;
  // The buffer grows as a large file fills it; most saves stay small.
  buffer_.reserve(kFirstBuffer);
  return true;
}

bool FileSave::resolve(const std::string& target, std::string& resolved, mode_t& mode) {
  const PathParts parts = split(target);
  if (parts.name.empty()) {
    errno = EISDIR;
    return false;
  }
  resolved = find_file_ignoring_case(parts.folder, parts.name).value_or(target);
  // A link is followed: the file it leads to is the one replaced.
  std::error_code ec;
  if (std::filesystem::is_symlink(resolved, ec)) {
    const auto real = std::filesystem::canonical(resolved, ec);
    if (!ec) resolved = real.string();
  }
  platform::FileSystem& disk = session_.host.file_system();
  mode = platform::FileSystem::new_file_mode();
  struct stat info {};
  if (::stat(resolved.c_str(), &info) == 0) {
    if (!S_ISREG(info.st_mode)) {
      errno = EISDIR;
      return false;
    }
    // A file the user may not write is not replaced behind their back.
    errno = 0;
    if (!disk.can_write(resolved)) {
      if (errno == 0) errno = EACCES;
      return false;
    }
    mode = info.st_mode & 07777;
  }
  return true;
}

bool FileSave::retarget(const std::string& target) {
  if (fd_ < 0) return false;
  std::string resolved;
  mode_t mode = 0;
  if (!resolve(target, resolved, mode)) return false;
  // The temporary is renamed into place: it must stand in the same folder.
  if (split(resolved).folder != split(temporary_).folder) {
    errno = EXDEV;
    return false;
  }
  if (session_.host.file_system().set_mode(fd_, mode) != 0) return false;
  target_ = resolved;
  return true;
}

void FileSave::end_record() {
  make_room(buffer_, 1, kFlushSize);
  buffer_ += '\n';
  if (buffer_.size() >= kFlushSize) flush();
}

void FileSave::write_record(std::string_view text) {
  make_room(buffer_, text.size() + 1, kFlushSize);
  buffer_ += text;
  end_record();
}

void FileSave::write_through(std::string_view bytes) {
  make_room(buffer_, bytes.size(), kFlushSize);
  buffer_ += bytes;
  if (buffer_.size() >= kFlushSize) flush();
}

bool FileSave::append_to(FileSave& out) {
  flush();
  if (failed_) return false;
  platform::FileSystem& disk = session_.host.file_system();
  if (disk.seek(fd_, 0, SEEK_SET) != 0) {
    fail(errno);
    return false;
  }
  std::string chunk(kFirstBuffer, '\0');
  for (;;) {
    const ssize_t n = disk.read(fd_, chunk.data(), chunk.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      fail(errno);
      return false;
    }
    if (n == 0) break;
    out.write(std::string_view(chunk.data(), static_cast<std::size_t>(n)));
  }
  // Whatever is written after goes on at the end.
  if (disk.seek(fd_, 0, SEEK_END) < 0) fail(errno);
  return !failed_ && !out.failed();
}

std::string name_on_disk(const FileSave& save, const std::string& name) {
  const std::string on_disk = split(save.target()).name;
  if (on_disk.empty()) return name;
  return join(split(name).folder, on_disk);
}

bool is_write_error(int error) {
  return error == ENOSPC || error == EDQUOT || error == EFBIG || error == EIO;
}

void FileSave::fail(int error) {
  if (error_ == 0) {
    error_ = error != 0 ? error : EIO;
    log_failure(session_, "Save failed:", target_, error_);
  }
  failed_ = true;
}

void FileSave::flush() {
  if (fd_ < 0) {
    failed_ = true;
    buffer_.clear();
    return;
  }
  platform::FileSystem& disk = session_.host.file_system();
  const char* p = buffer_.data();
  std::size_t left = buffer_.size();
  while (left > 0 && !failed_) {
    const ssize_t n = disk.write(fd_, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      fail(n < 0 ? errno : ENOSPC);
      break;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  buffer_.clear();
}

bool FileSave::commit() {
  if (fd_ < 0) return false;
  platform::FileSystem& disk = session_.host.file_system();
  flush();
  // A full disk may only say so when the data goes out, or at the close.
  if (!failed_ && !scratch_ && disk.sync(fd_) != 0) fail(errno);
  const int fd = fd_;
  fd_ = -1;
  if (disk.close(fd) != 0) fail(errno);
  if (failed_) {
    discard();
    return false;
  }
  SaveGroup* group = scratch_ ? nullptr : session_.program.save_group;
  std::string aside;
  if (group && !group->set_aside(target_, aside)) {
    fail(errno);
    discard();
    return false;
  }
  if (disk.rename(temporary_, target_) != 0) {
    fail(errno);
    if (group) {
      // The earlier file goes back where it was.
      if (!aside.empty()) disk.rename(aside, target_);
      group->replaced_.pop_back();
    }
    discard();
    return false;
  }
  temporary_.clear();
  return true;
}

void FileSave::discard() {
  platform::FileSystem& disk = session_.host.file_system();
  if (fd_ >= 0) {
    disk.close(fd_);
    fd_ = -1;
  }
  if (!temporary_.empty()) {
    disk.remove(temporary_);
    temporary_.clear();
  }
  buffer_.clear();
  failed_ = true;
}

SaveGroup::SaveGroup(Session& session) : session_(session) {
  outer_ = session.program.save_group == nullptr;
  if (outer_) session.program.save_group = this;
}

bool SaveGroup::set_aside(const std::string& target, std::string& aside) {
  aside.clear();
  struct stat info {};
  if (::stat(target.c_str(), &info) == 0) {
    platform::FileSystem& disk = session_.host.file_system();
    // A second name for the earlier file: it stays in place until the new one
    // replaces it in one step.
    const int fd = create_beside(disk, target, aside);
    if (fd < 0) return false;
    disk.close(fd);
    disk.remove(aside);
    if (disk.link(target, aside) != 0) {
      const int error = errno;
      // A file system without links: the earlier file moves aside instead.
      if (disk.rename(target, aside) != 0) {
        errno = error;
        aside.clear();
        return false;
      }
    }
  }
  replaced_.push_back({target, aside});
  return true;
}

void SaveGroup::keep() {
  if (!outer_ || kept_) return;
  kept_ = true;
  // A save after keep() is a save of its own: set aside in a group that
  // keeps nothing more, its earlier file would stay behind as a hidden link.
  if (session_.program.save_group == this) session_.program.save_group = nullptr;
  platform::FileSystem& disk = session_.host.file_system();
  for (const Replaced& r : replaced_)
    if (!r.set_aside.empty()) disk.remove(r.set_aside);
  replaced_.clear();
  for (const std::string& line : announced_) text_window_write(session_, line);
  announced_.clear();
}

void announce_saved(Session& session, std::string line) {
  SaveGroup* group = session.program.save_group;
  if (group == nullptr) {
    text_window_write(session, line);
    return;
  }
  group->announced_.push_back(std::move(line));
}

SaveGroup::~SaveGroup() {
  if (!outer_) return;
  if (session_.program.save_group == this) session_.program.save_group = nullptr;
  if (kept_) return;
  platform::FileSystem& disk = session_.host.file_system();
  for (auto r = replaced_.rbegin(); r != replaced_.rend(); ++r) {
    if (r->set_aside.empty())
      disk.remove(r->target);
    else
      disk.rename(r->set_aside, r->target);
  }
}

}  // namespace wyndra
