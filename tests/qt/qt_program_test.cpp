#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTimer>
#include <filesystem>

#include "platform/qt/qt_host.h"
#include "qt_test_support.h"
#include "shell/startup.h"

namespace wyndra::platform::qt {
namespace {

namespace fs = std::filesystem;
using testing::make_program_folder;

// The program as main() runs it: start-up shows the main window and the text
// window; the main window's close box ends the message loop with status 0.
TEST(QtProgram, StartsWithItsWindowsAndEndsWhenTheMainWindowCloses) {
  const fs::path folder = make_program_folder();
  QtHost host;
  bool shown = false;
  QString title;
  QStringList boxes;  // any message box is answered, and fails the test
  QTimer poll;
  poll.setInterval(20);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      boxes << box->text();
      box->button(QMessageBox::Ok)->click();
      return;
    }
    MainFrame* frame = host.qt_main_window().frame();
    if (!frame || !frame->isVisible()) return;
    poll.stop();
    shown = host.qt_text_window().widget()->isVisible();
    title = frame->windowTitle();
    frame->close();
  });
  poll.start();
  const int status = run_program(host, {(folder / "wyndra").string()});
  EXPECT_TRUE(boxes.isEmpty()) << boxes.join(" | ").toStdString();
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(shown);
  EXPECT_TRUE(title.startsWith("Wyndra")) << title.toStdString();
  EXPECT_FALSE(host.main_window().exists());
  fs::remove_all(folder);
}

}  // namespace
}  // namespace wyndra::platform::qt
