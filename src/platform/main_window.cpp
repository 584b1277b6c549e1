#include "platform/main_window.h"

#include <utility>

namespace wyndra::platform {

void MainWindow::post_task(int delay_ms, std::string what, std::function<void()> task) {
  schedule_task(delay_ms, [this, what = std::move(what), task = std::move(task)] {
    try {
      task();
    } catch (...) {
      // With no procedure to tell (the window gone) the failure ends with
      // the task: nothing may leave the message loop.
      if (MainWindowEvents* procedure = events())
        procedure->on_task_failed(what, std::current_exception());
    }
  });
}

}  // namespace wyndra::platform
