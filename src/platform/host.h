#pragma once

#include "platform/dialog_model.h"
#include "platform/downloader.h"
#include "platform/file_chooser.h"
#include "platform/file_system.h"
#include "platform/gl_window.h"
#include "platform/main_window.h"
#include "platform/processes.h"
#include "platform/system_services.h"
#include "platform/text_window.h"

namespace wyndra::platform {

// Everything through which the system reaches the user and the OS. The Qt host
// serves the real program; the fake host answers from scripts in tests.
class Host {
 public:
  virtual ~Host() = default;
  virtual TextWindow& text_window() = 0;
  virtual DialogHost& dialogs() = 0;
  virtual FileChooser& file_chooser() = 0;
  virtual MainWindow& main_window() = 0;
  virtual GlWindow& gl_window() = 0;
  virtual Processes& processes() = 0;
  virtual SystemServices& system() = 0;
  virtual Downloader& downloader() = 0;
  virtual FileSystem& file_system() = 0;
  // Runs the message loop until quit() is called; returns the exit status.
  virtual int run_message_loop() = 0;
  virtual void quit(int status) = 0;
  // Lets the host deliver pending events (paint, input) during a long command.
  virtual void process_events() = 0;
};

}  // namespace wyndra::platform
