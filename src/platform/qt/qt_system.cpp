/*
 * Answers questions about the machine through Qt, POSIX and the standard clocks. Window calls
 * first turn an id into a widget through the window_ callback; with no callback or no widget,
 * reading gives nullopt and placing does nothing. Both deal in outer frames.
 */
#include "platform/qt/qt_system.h"

#include <pwd.h>
#include <unistd.h>

#include <QApplication>
#include <QDateTime>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/posix_processes.h"
#include "platform/qt/qt_placement.h"

namespace wyndra::platform::qt {

int QtProcesses::start(const std::vector<std::string>& argv, bool wait) {
  return spawn_process(argv, wait);
}

DateTime QtSystem::local_time() {
  // Date and time come from one reading, so a call at midnight cannot pair the old day with the
  // new hour.
  const QDateTime now = QDateTime::currentDateTime();
  const QDate d = now.date();
  const QTime t = now.time();
  return {d.year(),   d.month(),  d.day(),  t.hour(),
          t.minute(), t.second(), t.msec(), d.dayOfWeek() % 7};  // Qt counts Monday 1 .. Sunday 7
}

double QtSystem::monotonic_seconds() {
  using namespace std::chrono;
  // The steady clock's zero is arbitrary: only differences between two readings mean anything, and
  // setting the system clock does not disturb them.
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void QtSystem::sleep_ms(int milliseconds) {
  if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

std::string QtSystem::user_name() {
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 when it knows no limit; 16384 bytes then serve.
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  // A return of 0 with found null means the user has no entry, so both are tested before the
  // environment is tried.
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
      found->pw_name && *found->pw_name)
    return found->pw_name;
  for (const char* name : {"USER", "LOGNAME"})
    if (const char* value = std::getenv(name); value && *value) return value;
  return {};
}

std::optional<std::string> QtSystem::environment(const std::string& name) {
  if (const char* value = std::getenv(name.c_str())) return std::string(value);
  return std::nullopt;
}

Size QtSystem::screen_size() {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return {};
  const QSize s = screen->size();
  return {s.width(), s.height()};
}

std::optional<Rect> QtSystem::window_rect(WindowId window) {
  QWidget* w = window_ ? window_(window) : nullptr;
  if (!w) return std::nullopt;
  // QRect::right() is left + width - 1, so the edges are summed instead: left 10 and width 100
  // give 110, not 109.
  const QRect g = w->frameGeometry();
  return Rect{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
}

void QtSystem::set_window_rect(WindowId window, const Rect& rect) {
  QWidget* w = window_ ? window_(window) : nullptr;
  if (!w || rect.width() <= 0 || rect.height() <= 0) return;
  // The rectangle is the frame's, title bar included, as window_rect reports it.
  place_frame(*w, QRect(rect.left, rect.top, rect.width(), rect.height()));
}

void QtSystem::beep(int, int) {
  QApplication::beep();
}

}  // namespace wyndra::platform::qt
