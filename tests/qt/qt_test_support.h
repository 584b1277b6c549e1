#pragma once

// Helpers for the Qt host tests: driving modal windows from inside their loop.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFont>
#include <QFontMetricsF>
#include <QRect>
#include <QSize>
#include <QString>
#include <QTimer>
#include <QWindow>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/qt/qt_dialogs.h"

// Texts, rectangles and sizes as a reader wants them in a failure.
inline void PrintTo(const QString& s, std::ostream* os) {
  *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QRect& r, std::ostream* os) {
  *os << "(" << r.x() << ", " << r.y() << ") " << r.width() << " x " << r.height();
}
inline void PrintTo(const QSize& s, std::ostream* os) {
  *os << s.width() << " x " << s.height();
}

namespace wyndra::platform::qt::testing {

// Every glyph of the font has the same advance: columns of text line up in
// it, whatever the font's fixed-pitch flag says.
inline bool equal_advances(const QFont& font) {
  const QFontMetricsF metrics(font);
  for (const char c : std::string_view("iW.1 "))
    if (metrics.horizontalAdvance(QLatin1Char(c)) != metrics.horizontalAdvance(QLatin1Char('M')))
      return false;
  return true;
}

// Runs action on the next modal window once it is up. A watchdog ends the
// window after ten seconds so a failing test fails instead of hanging.
inline void when_modal(std::function<void(QWidget*)> action) {
  auto* poll = new QTimer;
  poll->setInterval(10);
  QObject::connect(poll, &QTimer::timeout, [poll, action] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible()) return;
    poll->stop();
    poll->deleteLater();
    action(modal);
    QTimer::singleShot(10000, modal, [modal] {
      ADD_FAILURE() << "modal window left open";
      if (auto* d = qobject_cast<DialogWindow*>(modal)) {
        d->model().end(-99);
      } else if (auto* q = qobject_cast<QDialog*>(modal)) {
        q->reject();
      }
    });
  });
  poll->start();
}

// Sets environment variables for the life of the scope (nullptr unsets one)
// and puts back what they were.
class ScopedEnvironment {
 public:
  ScopedEnvironment(std::initializer_list<std::pair<const char*, const char*>> values) {
    for (const auto& [name, value] : values) {
      const char* old = std::getenv(name);
      saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
      if (value)
        ::setenv(name, value, 1);
      else
        ::unsetenv(name);
    }
  }
  ~ScopedEnvironment() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second)
        ::setenv(it->first.c_str(), it->second->c_str(), 1);
      else
        ::unsetenv(it->first.c_str());
    }
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// Lets queued calls and deferred deletions run.
inline void settle(int ms = 0) {
  QElapsedTimer t;
  t.start();
  do {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  } while (t.elapsed() < ms);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Lets events run until the condition holds or ms have gone by; whether it
// held. A test waits for what it then looks at, never for a time, so that it
// holds on a loaded machine. The limit is generous because only a failing
// test reaches it: a window's first frame, drawn in software under the
// sanitizers with its shaders compiled cold, has taken over 10 s on a
// machine running three jobs a core.
inline bool wait_until(const std::function<bool()>& condition, int ms = 60000) {
  QElapsedTimer waited;
  waited.start();
  while (!condition()) {
    if (waited.elapsed() > ms) return false;
    settle(10);
  }
  return true;
}

// Waits until the window stands exposed on the screen, and lets the events
// its showing posted run.
inline void wait_shown(QWidget& widget) {
  EXPECT_TRUE(wait_until([&] {
    const QWindow* window = widget.window()->windowHandle();
    return window && window->isExposed();
  })) << "the window is not shown";
  settle();
}

// Where the running test has failed, copies the pictures it saved in its
// folder (which goes with it) to a folder of their own that the failure
// names.
inline void keep_pictures_of_a_failure(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  if (!::testing::Test::HasFailure()) return;
  const fs::path kept =
      fs::temp_directory_path() /
      ("wyndra_failed_" +
       std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
       std::to_string(::getpid()));
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    if (entry.path().extension() != ".png") continue;
    fs::create_directories(kept, ec);
    fs::copy_file(entry.path(), kept / entry.path().filename(),
                  fs::copy_options::overwrite_existing, ec);
  }
  if (fs::is_directory(kept)) ADD_FAILURE() << "the pictures the test saved are kept in " << kept;
}

// A program folder of its own (so its log is not shared with another test)
// holding the files the build places beside the executable; name tells the
// tests apart.
inline std::filesystem::path make_program_folder(const std::string& name = "program") {
  namespace fs = std::filesystem;
  const fs::path folder =
      fs::temp_directory_path() / ("wyndra_qt_" + name + "_" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path bin = QCoreApplication::applicationDirPath().toStdString();
  for (const auto& entry : fs::directory_iterator(bin)) {
    if (!entry.is_regular_file() || entry.path().filename() == "wyndra.log") continue;
    if ((entry.status().permissions() & fs::perms::owner_exec) != fs::perms::none) continue;
    fs::create_symlink(entry.path(), folder / entry.path().filename());
  }
  return folder;
}

}  // namespace wyndra::platform::qt::testing
