#pragma once

#include "platform/main_window.h"

namespace wyndra {

struct Session;

// The main window procedure: what the main window does with each event.
class MainWindowProcedure : public platform::MainWindowEvents {
 public:
  explicit MainWindowProcedure(Session& session) : session_(session) {}
  void on_command(int command) override;
  void on_paint() override;
  void on_size(int width, int height) override;
  void on_mouse_release(int button, int x, int y) override;
  void on_close_request() override;

 private:
  Session& session_;
};

}  // namespace wyndra
