/*
 * Plays the desktop, disk and network for tests: calls are recorded in public fields, and answers
 * come from queues, maps and limits filled beforehand. Dialogs and file choices take the front of
 * their queue, so answers must be queued in the order the program asks. Posted tasks and commands
 * wait until the test runs them. File calls do real work through the base class, while a table
 * from descriptor to path, filled on opening and cleared on closing, lets a read or write find the
 * fault set for its file.
 */
#include "platform/fake/fake_host.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "platform/text_encoding.h"

namespace wyndra::platform::fake {

// ---- text window ----

void FakeTextWindow::add(std::string_view text) {
  for (char c : text) {
    if (c == '\0') continue;
    // The CR waits in partial_, so a pair split between two writes still ends the line: "ab\r" and
    // then "\n" give "ab". A lone CR or LF stays in the text.
    if (c == '\n' && !partial_.empty() && partial_.back() == '\r') {
      partial_.pop_back();
      complete_.push_back(partial_);
      partial_.clear();
      continue;
    }
    partial_ += c;
  }
}

bool FakeTextWindow::write_bytes(std::string_view bytes) {
  if (broken) return false;
  raw.append(bytes);
  add(latin1_to_utf8(bytes));
  return true;
}

bool FakeTextWindow::write_units(std::u16string_view units) {
  if (broken) return false;
  unit_writes.emplace_back(units);
  raw += utf16_to_latin1(units);
  add(utf16_to_utf8(units));
  return true;
}

std::vector<std::string> FakeTextWindow::lines() const {
  std::vector<std::string> all = complete_;
  // Added to the copy only, so later writes still extend the unfinished line.
  if (!partial_.empty()) all.push_back(partial_);
  return all;
}

// ---- dialogs ----

int FakeDialogs::run_modal(Dialog& dialog) {
  shown.push_back(dialog.number());
  dialog.initialise();
  // A dialog that ends while initialising takes no script; the front one stays for the next
  // dialog.
  if (dialog.ended()) return dialog.result();
  if (scripts_.empty()) {
    faults.push_back("no script for dialog " + std::to_string(dialog.number()));
    dialog.end(unscripted_result);
    return dialog.result();
  }
  // Taken off the queue before it runs, because a script may open another modal dialog, which
  // comes back here and needs the script after this one.
  Script script = std::move(scripts_.front());
  scripts_.pop_front();
  script(dialog);
  if (!dialog.ended()) {
    faults.push_back("script left dialog " + std::to_string(dialog.number()) + " open");
    dialog.end(unscripted_result);
  }
  return dialog.result();
}

void FakeDialogs::open_modeless(std::shared_ptr<Dialog> dialog) {
  shown.push_back(dialog->number());
  dialog->initialise();
  modeless.push_back(std::move(dialog));
}

void FakeDialogs::message_box(const std::string& text, const std::string& caption, BoxIcon icon) {
  boxes.push_back({text, caption, icon});
}

// ---- file chooser ----

std::optional<std::string> FakeFileChooser::choose(const FileRequest& request) {
  requests.push_back(request);
  // An empty queue looks to the caller like a user who cancelled.
  if (answers_.empty()) return std::nullopt;
  auto answer = std::move(answers_.front());
  answers_.pop_front();
  return answer;
}

// ---- main window ----

void FakeMainWindow::create(const std::string& title, MainWindowEvents& events) {
  title_ = title;
  // Borrowed, not owned: events must outlive the window's use of it, up to destroy().
  events_ = &events;
  exists_ = true;
  canvas_.client_size = {1024, 768};
  canvas_.on_invalidate = [this] { ++invalidations; };
}

void FakeMainWindow::schedule_task(int delay_ms, std::function<void()> task) {
  // Due times count from the simulated clock: at 50, a delay of 20 falls due at 70. The order
  // number makes tasks due together run as they were posted.
  tasks_.push_back({task_clock_ms + std::max(0, delay_ms), task_order_++, std::move(task)});
}

int FakeMainWindow::run_posted_tasks(int limit) {
  int ran = 0;
  while (!tasks_.empty() && ran < limit) {
    // Searched afresh each round, since a task may post others. With tasks due at 10 and 30, one
    // posted by the first with a delay of 5 is due at 15 and runs before the second.
    const auto next =
        std::min_element(tasks_.begin(), tasks_.end(), [](const auto& a, const auto& b) {
          return a.due_ms != b.due_ms ? a.due_ms < b.due_ms : a.order < b.order;
        });
    // Moved out and erased before the call: a task that posts another changes tasks_, and the
    // iterator would no longer hold.
    PostedTask due = std::move(*next);
    tasks_.erase(next);
    task_clock_ms = std::max(task_clock_ms, due.due_ms);
    due.task();
    ++ran;
  }
  return ran;
}

void FakeMainWindow::destroy() {
  exists_ = false;
  events_ = nullptr;
}

// ---- processes, system, downloads ----

int FakeProcesses::start(const std::vector<std::string>& argv, bool) {
  // Runs before anything is recorded, so a start that throws here leaves no entry in started.
  if (on_start) on_start(argv);
  started.push_back(argv);
  std::error_code ec;
  started_in.push_back(std::filesystem::current_path(ec).string());
  return result;
}

std::optional<std::string> FakeSystem::environment(const std::string& name) {
  auto it = env.find(name);
  if (it == env.end()) return std::nullopt;
  return it->second;
}

std::optional<Rect> FakeSystem::window_rect(WindowId window) {
  auto it = rects.find(window);
  if (it == rects.end()) return std::nullopt;
  return it->second;
}

void FakeSystem::beep(int frequency_hz, int duration_ms) {
  beeps.push_back({frequency_hz, duration_ms});
}

bool FakeDownloader::download(const std::string& url, const std::string& path) {
  requests.push_back(url);
  if (use_network) return curl_download(url, path);
  auto it = pages.find(url);
  if (it == pages.end()) return false;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  // The result is kept so that fclose runs even after a short write; fclose can itself report a
  // failed flush.
  const bool ok = std::fwrite(it->second.data(), 1, it->second.size(), f) == it->second.size();
  return std::fclose(f) == 0 && ok;
}

// ---- file system ----

namespace {

// True when path is folder or lies below it.
bool lies_in(const std::string& path, const std::string& folder) {
  // The character after the prefix must be a slash: "/a/bc" is not in "/a/b", but "/a/b/c" is. The
  // root already ends in one. The folder must not be empty.
  return path.starts_with(folder) &&
         (path.size() == folder.size() || folder.back() == '/' || path[folder.size()] == '/');
}

}  // namespace

// Works on the text alone, without following symbolic links: "/a/x/../b/" becomes "/a/b". A
// relative path is taken from the current folder at the time of the call.
std::string FakeFileSystem::normal(const std::string& path) {
  std::error_code ec;
  const auto absolute = std::filesystem::absolute(path.empty() ? "." : path, ec);
  std::string text = (ec ? std::filesystem::path(path) : absolute).lexically_normal().string();
  if (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

bool FakeFileSystem::read_only(const std::string& path) const {
  const std::string p = normal(path);
  for (const std::string& folder : read_only_)
    if (lies_in(p, folder)) return true;
  return false;
}

int FakeFileSystem::refuse(int error) {
  ++faults;
  errno = error;
  return -1;
}

int FakeFileSystem::create_unique(std::string& path_template) {
  if (read_only(path_template)) return refuse(EROFS);
  const int fd = FileSystem::create_unique(path_template);
  // Recorded after the base call, which has put the real name into the template.
  if (fd >= 0) open_files_[fd] = normal(path_template);
  return fd;
}

int FakeFileSystem::open_for_writing(const std::string& path) {
  if (read_only(path)) return refuse(EROFS);
  const int fd = FileSystem::open_for_writing(path);
  if (fd >= 0) open_files_[fd] = normal(path);
  return fd;
}

// Matches the file name without its folders; the first fault added wins. The pointer leads into
// named_faults_, so callers can lower what is left.
FakeFileSystem::NamedFault* FakeFileSystem::named_fault(int fd) {
  const auto file = open_files_.find(fd);
  if (file == open_files_.end()) return nullptr;
  const std::string name = std::filesystem::path(file->second).filename().string();
  for (NamedFault& fault : named_faults_)
    if (name.starts_with(fault.prefix)) return &fault;
  return nullptr;
}

ssize_t FakeFileSystem::write(int fd, const void* data, std::size_t size) {
  // A named limit comes before the folder limits and leaves them untouched. With 10 bytes left,
  // two writes of 8 put down 8 and then 2, and the third is refused.
  if (NamedFault* fault = named_fault(fd); fault && fault->write_left >= 0) {
    if (fault->write_left == 0) return refuse(ENOSPC);
    const ssize_t n = FileSystem::write(fd, data, std::min<std::size_t>(size, fault->write_left));
    if (n > 0) fault->write_left -= n;
    return n;
  }
  const auto file = open_files_.find(fd);
  if (file != open_files_.end()) {
    // The map is sorted, so an outer folder comes before those inside it, and only its allowance
    // is charged.
    for (auto& [folder, left] : space_) {
      if (!lies_in(file->second, folder)) continue;
      if (left <= 0) return refuse(ENOSPC);
      // What fits is written, as a disk that fills up mid-write does.
      const ssize_t n = FileSystem::write(fd, data, std::min<std::size_t>(size, left));
      if (n > 0) left -= n;
      return n;
    }
  }
  return FileSystem::write(fd, data, size);
}

ssize_t FakeFileSystem::read(int fd, void* data, std::size_t size) {
  if (NamedFault* fault = named_fault(fd); fault && fault->read_left >= 0) {
    if (fault->read_left == 0) return refuse(EIO);
    const ssize_t n = FileSystem::read(fd, data, std::min<std::size_t>(size, fault->read_left));
    if (n > 0) fault->read_left -= n;
    return n;
  }
  const auto file = open_files_.find(fd);
  if (file != open_files_.end())
    for (const std::string& folder : unreadable_)
      if (lies_in(file->second, folder)) return refuse(EIO);
  return FileSystem::read(fd, data, size);
}

int FakeFileSystem::close(int fd) {
  // Forgotten before closing, as the system may give the same number to the next file opened.
  open_files_.erase(fd);
  return FileSystem::close(fd);
}

int FakeFileSystem::rename(const std::string& from, const std::string& to) {
  // A rename changes both folders, whereas a link adds a name only in the target's.
  if (read_only(from) || read_only(to)) return refuse(EROFS);
  return FileSystem::rename(from, to);
}

int FakeFileSystem::link(const std::string& from, const std::string& to) {
  if (read_only(to)) return refuse(EROFS);
  return FileSystem::link(from, to);
}

int FakeFileSystem::remove(const std::string& path) {
  if (read_only(path)) return refuse(EROFS);
  return FileSystem::remove(path);
}

bool FakeFileSystem::can_write(const std::string& path) {
  if (read_only(path)) {
    refuse(EROFS);
    return false;
  }
  return FileSystem::can_write(path);
}

bool FakeFileSystem::make_folders(const std::string& path) {
  std::error_code ec;
  // A folder that already stands needs no change, so it succeeds even where nothing can be made.
  if (read_only(path) && !std::filesystem::is_directory(path, ec)) {
    refuse(EROFS);
    return false;
  }
  return FileSystem::make_folders(path);
}

// ---- message loop ----

int FakeHost::run_message_loop() {
  while (!quit_requested && !posted_commands.empty()) {
    const int command = posted_commands.front();
    // Removed before delivery, so the handler may post more commands or quit; after a quit the
    // rest stay queued.
    posted_commands.pop_front();
    if (window.events()) window.events()->on_command(command);
  }
  return exit_status;
}

void FakeHost::quit(int status) {
  quit_requested = true;
  exit_status = status;
}

}  // namespace wyndra::platform::fake
