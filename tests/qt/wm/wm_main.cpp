// main() of the Qt host tests that need a window manager: each run makes a
// display of its own, 1600 x 1000 with openbox, whatever display the user
// has, and stops it at the end. Listing the tests needs no display.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

#include "private_display.h"

namespace {

// The window manager frames a window it manages: wait until it frames a new
// one (a window mapped before it was ready may stay bare).
bool window_manager_frames_windows() {
  QElapsedTimer waited;
  waited.start();
  while (waited.elapsed() < 20000) {
    QWidget probe;
    probe.resize(200, 100);
    probe.show();
    QElapsedTimer shown;
    shown.start();
    while (shown.elapsed() < 1000) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      if (probe.frameGeometry() != probe.geometry()) return true;
    }
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // InitGoogleTest takes its own flags out of argv: ask it whether this run
  // only lists the tests (CTest's discovery), which needs no display.
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
  wyndra::testing::PrivateDisplay display(1600, 1000);
  if (!display.running()) {
    std::fprintf(stderr, "Xvfb with openbox could not be started\n");
    return 1;
  }
  ::setenv("DISPLAY", display.name().c_str(), 1);
  ::unsetenv("WAYLAND_DISPLAY");
  ::setenv("QT_QPA_PLATFORM", "xcb", 1);
  int status = 1;
  {
    QApplication application(argc, argv);
    if (!window_manager_frames_windows()) {
      std::fprintf(stderr, "openbox does not frame the windows of %s\n", display.name().c_str());
      return 1;
    }
    status = RUN_ALL_TESTS();
  }
  return status;
}
