#pragma once

#include "platform/host.h"
#include "platform/qt/qt_dialogs.h"
#include "platform/qt/qt_file_chooser.h"
#include "platform/qt/qt_gl_window.h"
#include "platform/qt/qt_main_window.h"
#include "platform/qt/qt_system.h"
#include "platform/qt/qt_text_window.h"

namespace wyndra::platform::qt {

// The real program's host: Qt 6 widgets, a QOpenGLWidget for the 3D window,
// posix_spawn for processes and libcurl for downloads. Construct it after the
// QApplication and destroy it before.
//
// The text window is shown with the main window (and at the first write), as
// the system's own text window opened with it at start-up.
class QtHost : public Host {
 public:
  QtHost();
  ~QtHost() override;
  QtHost(const QtHost&) = delete;
  QtHost& operator=(const QtHost&) = delete;

  TextWindow& text_window() override { return text_; }
  DialogHost& dialogs() override { return dialogs_; }
  FileChooser& file_chooser() override { return files_; }
  MainWindow& main_window() override { return main_; }
  GlWindow& gl_window() override { return gl_; }
  Processes& processes() override { return processes_; }
  SystemServices& system() override { return system_; }
  Downloader& downloader() override { return downloader_; }
  FileSystem& file_system() override { return file_system_; }
  int run_message_loop() override;
  void quit(int status) override;
  void process_events() override;

  // The concrete parts, for tests and for the parts that need one another.
  QtTextWindow& qt_text_window() { return text_; }
  QtMainWindow& qt_main_window() { return main_; }
  QtGlWindow& qt_gl_window() { return gl_; }
  QtDialogs& qt_dialogs() { return dialogs_; }

 private:
  QtTextWindow text_;
  QtMainWindow main_;
  QtGlWindow gl_;
  QtDialogs dialogs_;
  QtFileChooser files_;
  QtProcesses processes_;
  QtSystem system_;
  QtDownloader downloader_;
  FileSystem file_system_;
  bool quit_requested_ = false;
  bool in_loop_ = false;
  int quit_status_ = 0;
};

}  // namespace wyndra::platform::qt
