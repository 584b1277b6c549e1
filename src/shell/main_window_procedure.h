#pragma once

#include "platform/main_window.h"

namespace wyndra {

struct Session;

// The main window procedure: what the main window does with each event.
// Every command runs to its end inside on_command.
class MainWindowProcedure : public platform::MainWindowEvents {
 public:
  explicit MainWindowProcedure(Session& session) : session_(session) {}
  void on_command(int command) override;
  void on_paint() override;
  void on_size(int width, int height) override;
  void on_mouse_release(int button, int x, int y) override;
  void on_close_request() override;
  void on_task_failed(const std::string& what, std::exception_ptr failure) override;

 private:
  Session& session_;
};

// Closing the main window (its close box or "Exit"): the 3D window, then the
// text window, then the main window itself, whose end stops the message loop
// with status 0. Nothing is saved.
void close_main_window(Session& session);

// Hands a released mouse button (1 left, 2 right, 3 middle) at a client
// position to the dialog waiting for a pick with that button, if any.
void forward_mouse_pick(Session& session, int button, int x, int y);

// Draws the main window's view of display_mode afresh.
void paint_main_window(Session& session);

}  // namespace wyndra
