#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/host.h"

namespace wyndra::platform::fake {

// Records the text window: the raw writes and the lines they make
// (CR LF ends a line, NUL units are dropped, UTF-16 becomes UTF-8).
class FakeTextWindow : public TextWindow {
 public:
  bool write_bytes(std::string_view bytes) override;
  bool write_units(std::u16string_view units) override;
  std::vector<std::string> lines() const;
  std::string raw;  // every write as bytes (UTF-16 units below 256 as one byte)
  std::vector<std::u16string> unit_writes;
  bool broken = false;  // simulates a text window that cannot be written

 private:
  std::vector<std::string> complete_;
  std::string partial_;
  void add(std::string_view text);
};

// Answers modal dialogs from a queue of scripts and records message boxes.
class FakeDialogs : public DialogHost {
 public:
  using Script = std::function<void(Dialog&)>;
  // The next modal dialog runs this script after its init handler; the script
  // drives it by id (dialog.user_set_text, user_click, ...) and must end it.
  void queue(Script script) { scripts_.push_back(std::move(script)); }
  std::size_t pending() const { return scripts_.size(); }
  // Drops the scripts no dialog took (a run that asked for less than queued).
  void drop_pending() { scripts_.clear(); }

  int run_modal(Dialog& dialog) override;
  void open_modeless(std::shared_ptr<Dialog> dialog) override;
  void message_box(const std::string& text, const std::string& caption,
                   BoxIcon icon = BoxIcon::warning) override;

  struct Box {
    std::string text;
    std::string caption;
    BoxIcon icon = BoxIcon::warning;
  };
  std::vector<Box> boxes;
  std::vector<int> shown;  // dialog numbers in the order they ran
  std::vector<std::shared_ptr<Dialog>> modeless;
  // A dialog with no script left, or left open by its script, ends with this.
  int unscripted_result = id_cancel;
  std::vector<std::string> faults;  // scripting mistakes, for tests to assert empty

 private:
  std::deque<Script> scripts_;
};

class FakeFileChooser : public FileChooser {
 public:
  void queue(std::optional<std::string> answer) { answers_.push_back(std::move(answer)); }
  void drop_pending() { answers_.clear(); }
  std::optional<std::string> choose(const FileRequest& request) override;
  std::vector<FileRequest> requests;

 private:
  std::deque<std::optional<std::string>> answers_;
};

class FakeMainWindow : public MainWindow {
 public:
  void create(const std::string& title, MainWindowEvents& events) override;
  void set_title(const std::string& title) override { title_ = title; }
  void set_menu(const MenuBar& menu) override {
    menu_ = menu;
    ++menu_updates;
  }
  Canvas& canvas() override { return canvas_; }
  void destroy() override;
  // Runs the posted tasks in the order they fall due (tasks they post
  // included), at most limit of them; returns how many ran.
  int run_posted_tasks(int limit = 1000000);
  std::size_t posted_tasks() const { return tasks_.size(); }
  double task_clock_ms = 0;  // the time the last task ran at
  bool exists() const override { return exists_; }

  const std::string& title() const { return title_; }
  const MenuBar& menu() const { return menu_; }
  MainWindowEvents* events() const override { return events_; }
  int menu_updates = 0;
  int invalidations = 0;

 private:
  std::string title_;
  MenuBar menu_;
  Canvas canvas_;
  MainWindowEvents* events_ = nullptr;
  bool exists_ = false;
  void schedule_task(int delay_ms, std::function<void()> task) override;
  struct PostedTask {
    double due_ms = 0;
    long long order = 0;
    std::function<void()> task;
  };
  std::vector<PostedTask> tasks_;
  long long task_order_ = 0;
};

// A Mesa context kept from one window to the next, for a caller that opens
// thousands of windows (a fuzz target): a fresh context of Mesa's llvmpipe
// compiles its shaders anew, seconds a window under the sanitizers. Each
// window still starts from GL's defaults and no display lists.
class KeptGlContext {
 public:
  KeptGlContext() = default;
  KeptGlContext(const KeptGlContext&) = delete;
  KeptGlContext& operator=(const KeptGlContext&) = delete;
  ~KeptGlContext();

 private:
  friend class FakeGlWindow;
  void* context_ = nullptr;  // the OSMesaContext
};

// A 3D window rendered off screen by Mesa, so GL tests need no display.
class FakeGlWindow : public GlWindow {
 public:
  FakeGlWindow();
  ~FakeGlWindow() override;
  bool open(const std::string& title, const Rect& placement) override;
  bool is_open() const override;
  void close() override;
  bool make_current() override;
  void swap_buffers() override { ++swaps; }
  Size size() const override { return size_; }
  bool read_pixels(std::vector<std::uint8_t>& rgba, Size& size) override;
  void request_paint() override;
  void schedule_paint(int delay_ms) override { scheduled_delay = delay_ms; }
  void take_focus() override { ++focus_requests; }
  // Plain blocks for the printable characters, so that a test sees where
  // text was drawn; blanks and control characters are empty.
  std::vector<GlyphBitmap> font_glyphs(const std::string& face, int pixel_height, int weight,
                                       int count) override;
  // Runs the scheduled paint as the host's timer would; false when none is due.
  bool run_scheduled_paint();
  int swaps = 0;
  int focus_requests = 0;
  std::optional<int> scheduled_delay;  // the delay of the paint waiting for its timer
  // When set, the window renders at this size whatever size it is opened
  // with: a fuzz target draws its frames on a small canvas.
  std::optional<Size> render_size;
  // When set, the window draws in this context instead of one of its own.
  KeptGlContext* kept_context = nullptr;
  std::string title;
  Rect placement;

 private:
  struct Context;
  std::unique_ptr<Context> context_;
  Size size_;
};

class FakeProcesses : public Processes {
 public:
  int start(const std::vector<std::string>& argv, bool wait) override;
  // Called as a program starts: a test throws from it as a library may.
  std::function<void(const std::vector<std::string>&)> on_start;
  std::vector<std::vector<std::string>> started;
  std::vector<std::string> started_in;  // the working folder of each start
  int result = 0;
};

class FakeSystem : public SystemServices {
 public:
  DateTime local_time() override { return now; }
  double monotonic_seconds() override { return seconds; }
  void sleep_ms(int milliseconds) override { seconds += milliseconds / 1000.0; }
  std::string user_name() override { return user; }
  std::optional<std::string> environment(const std::string& name) override;
  Size screen_size() override { return screen; }
  std::optional<Rect> window_rect(WindowId window) override;
  void set_window_rect(WindowId window, const Rect& rect) override { rects[window] = rect; }
  void beep(int frequency_hz, int duration_ms) override;

  DateTime now{2026, 12, 14, 9, 30, 0, 0, 1};
  double seconds = 0;
  std::string user = "tester";
  Size screen{1900, 1200};
  std::map<std::string, std::string> env;
  std::map<WindowId, Rect> rects;
  struct BeepCall {
    int frequency;
    int duration;
  };
  std::vector<BeepCall> beeps;
};

// Serves files from a map of address to contents; an unknown address fails.
// With use_network set it downloads for real (tests on loopback).
class FakeDownloader : public Downloader {
 public:
  bool download(const std::string& url, const std::string& path) override;
  std::map<std::string, std::string> pages;
  bool use_network = false;
  std::vector<std::string> requests;
};

// The real file system, with the faults a test asks for. A folder given
// here stands for every file in it and below it (absolute paths).
class FakeFileSystem : public FileSystem {
 public:
  // The disk under folder takes `bytes` more: a write past them writes what
  // fits and then fails with ENOSPC, as a full disk does.
  void fill_after(const std::string& folder, long long bytes) { space_[normal(folder)] = bytes; }
  // Nothing can be made, replaced or removed in folder (EROFS).
  void make_read_only(const std::string& folder) { read_only_.push_back(normal(folder)); }
  // Reads of the files in folder fail (EIO).
  void make_unreadable(const std::string& folder) { unreadable_.push_back(normal(folder)); }
  // Files whose name starts with prefix take write_bytes, then fail with
  // ENOSPC, and give read_bytes back, then fail with EIO (-1: no limit).
  void break_files_named(const std::string& prefix, long long write_bytes, long long read_bytes) {
    named_faults_.push_back({prefix, write_bytes, read_bytes});
  }
  // How many calls failed for one of the faults above.
  int faults = 0;

  int create_unique(std::string& path_template) override;
  int open_for_writing(const std::string& path) override;
  ssize_t write(int fd, const void* data, std::size_t size) override;
  ssize_t read(int fd, void* data, std::size_t size) override;
  int close(int fd) override;
  int rename(const std::string& from, const std::string& to) override;
  int link(const std::string& from, const std::string& to) override;
  int remove(const std::string& path) override;
  bool can_write(const std::string& path) override;
  bool make_folders(const std::string& path) override;

 private:
  static std::string normal(const std::string& path);
  bool read_only(const std::string& path) const;
  int refuse(int error);
  std::map<int, std::string> open_files_;  // descriptor -> absolute path
  std::map<std::string, long long> space_;
  std::vector<std::string> read_only_;
  std::vector<std::string> unreadable_;
  struct NamedFault {
    std::string prefix;
    long long write_left;
    long long read_left;
  };
  NamedFault* named_fault(int fd);
  std::vector<NamedFault> named_faults_;
};

class FakeHost : public Host {
 public:
  TextWindow& text_window() override { return text; }
  DialogHost& dialogs() override { return dialog_host; }
  FileChooser& file_chooser() override { return files; }
  MainWindow& main_window() override { return window; }
  GlWindow& gl_window() override { return gl; }
  Processes& processes() override { return process_host; }
  SystemServices& system() override { return sys; }
  Downloader& downloader() override { return web; }
  FileSystem& file_system() override { return disk; }
  // Runs the queued commands through the main window, then returns.
  int run_message_loop() override;
  void quit(int status) override;
  void process_events() override {}

  // Commands the message loop delivers to the main window, in order.
  std::deque<int> posted_commands;
  bool quit_requested = false;
  int exit_status = 0;

  FakeTextWindow text;
  FakeDialogs dialog_host;
  FakeFileChooser files;
  FakeMainWindow window;
  FakeGlWindow gl;
  FakeProcesses process_host;
  FakeSystem sys;
  FakeDownloader web;
  FakeFileSystem disk;
};

}  // namespace wyndra::platform::fake
