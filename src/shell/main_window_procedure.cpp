/*
 * Turns main window events into work on the session. Commands go to the menu command table, while
 * painting, mouse picks and closing run under run_guarded with a text naming the work. Size events
 * only store the client rectangle, and a released button reaches the dialog recorded in the
 * window's pick_request.
 */
#include "shell/main_window_procedure.h"

#include "base/last_resort.h"
#include "base/session.h"
#include "base/text_output.h"
#include "graphics/graphics_commands.h"
#include "graphics/profile_paint.h"
#include "path/path_commands.h"
#include "shell/menu_commands.h"
#include "shell/startup.h"

namespace wyndra {
namespace {

constexpr int kStartXDialog = 169;
constexpr int kViewPanel = 145;

}  // namespace

void MainWindowProcedure::on_command(int command) {
  // Needs no run_guarded, because dispatch_menu_command catches and reports what a handler throws.
  dispatch_menu_command(session_, command);
}

void MainWindowProcedure::on_paint() {
  run_guarded(session_, "The main window's paint", [this] { paint_main_window(session_); });
}

void MainWindowProcedure::on_size(int width, int height) {
  // Until the window exists sizes are ignored; start_program stores the first rectangle itself.
  if (!session_.host.main_window().exists()) return;
  session_.program.window.client_rect = {0, 0, width, height};
}

void MainWindowProcedure::on_mouse_release(int button, int x, int y) {
  run_guarded(session_, "The pick in the main window",
              [&] { forward_mouse_pick(session_, button, x, y); });
}

void MainWindowProcedure::on_close_request() {
  run_guarded(session_, "Closing the main window", [this] { close_main_window(session_); });
}

void MainWindowProcedure::on_task_failed(const std::string& what, std::exception_ptr failure) {
  report_stopped_work(session_, what, std::move(failure));
}

void close_main_window(Session& session) {
  gl_window_destroy(session);
  open_text_window(session, 0);
  auto& window = session.host.main_window();
  if (window.exists()) window.destroy();
  session.host.quit(0);
}

void forward_mouse_pick(Session& session, int button, int x, int y) {
  auto& request = session.program.window.pick_request;
  if (request.waiting_dialog != 0 && request.button == button) {
    ++request.count;
    request.picked = 1;
    // A release message carries the position as two unsigned 16-bit words.
    request.x = x & 0xffff;
    // A position above the client area comes out large: -1 becomes 65535.
    request.y = y & 0xffff;
    // For another waiting dialog the pick is only recorded in the request.
    if (request.waiting_dialog == kStartXDialog)
      start_x_pick_command(session, request.command, request.x, request.y);
    else if (request.waiting_dialog == kViewPanel)
      patch_view_command(session, request.command, request.x, request.y);
  }
  cc_GetLastError(session);
}

void paint_main_window(Session& session) {
  // Sweeping first keeps an error left by earlier work apart from one raised by the painting.
  cc_GetLastError(session);
  paint_display_mode(session);
  cc_GetLastError(session);
}

}  // namespace wyndra
