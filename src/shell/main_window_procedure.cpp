#include "shell/main_window_procedure.h"

#include "shell/session.h"

namespace wyndra {

void MainWindowProcedure::on_command(int) {}

void MainWindowProcedure::on_paint() {}

void MainWindowProcedure::on_size(int width, int height) {
  session_.host.main_window().canvas().client_size = {width, height};
}

void MainWindowProcedure::on_mouse_release(int, int, int) {}

void MainWindowProcedure::on_close_request() {
  // Closing destroys the 3D window, closes the text window, then the main
  // window; its destruction ends the message loop.
  auto& host = session_.host;
  if (host.gl_window().is_open()) host.gl_window().close();
  host.main_window().destroy();
  host.quit(0);
}

}  // namespace wyndra
