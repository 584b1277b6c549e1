#pragma once

#include <exception>
#include <functional>
#include <string>

#include "platform/canvas.h"
#include "platform/menu_model.h"

namespace wyndra::platform {

// What the host delivers to the system's main window procedure.
class MainWindowEvents {
 public:
  virtual ~MainWindowEvents() = default;
  virtual void on_command(int command) = 0;
  virtual void on_paint() = 0;
  virtual void on_size(int width, int height) = 0;
  virtual void on_mouse_release(int button, int x, int y) = 0;
  // The user asks to close the main window; the procedure decides.
  virtual void on_close_request() = 0;
  // A task posted to the main window let an exception out; what names its
  // work for the user.
  virtual void on_task_failed(const std::string& what, std::exception_ptr failure) = 0;
};

// The main window as the system sees it.
class MainWindow {
 public:
  virtual ~MainWindow() = default;
  virtual void create(const std::string& title, MainWindowEvents& events) = 0;
  virtual void set_title(const std::string& title) = 0;
  // The menu bar changed: show it again.
  virtual void set_menu(const MenuBar& menu) = 0;
  virtual Canvas& canvas() = 0;
  virtual void destroy() = 0;
  // Runs task from the message loop once delay_ms have passed, as the
  // window's timer message would: never from inside the call, never during
  // a paint, and not while a modal window is open. The loop is the last
  // place to catch what the task throws: it ends the task only and goes to
  // the procedure's on_task_failed with what.
  void post_task(int delay_ms, std::string what, std::function<void()> task);
  virtual bool exists() const = 0;
  // The procedure the window was created with; none before or after.
  virtual MainWindowEvents* events() const = 0;

 protected:
  // The host's timer: runs task as post_task says.
  virtual void schedule_task(int delay_ms, std::function<void()> task) = 0;
};

}  // namespace wyndra::platform
