#include "platform/qt/qt_host.h"

#include <QApplication>
#include <QCoreApplication>

namespace wyndra::platform::qt {

QtHost::QtHost()
    : dialogs_([this] { return main_.frame(); }, [this] { return gl_.widget(); }),
      // A file asked for by a command of the 3D window's family is asked
      // over that family, as its prompts are.
      files_([this] { return dialogs_.asking_window(); }),
      system_([this](WindowId id) -> QWidget* {
        switch (id) {
          case WindowId::main:
            return main_.frame();
          case WindowId::text:
            return text_.widget();
          case WindowId::gl:
            return gl_.widget();
        }
        return nullptr;
      }) {
  // The system ends the loop itself through quit(), as the main window's
  // destruction did; closing the last window must not end it behind its back.
  QApplication::setQuitOnLastWindowClosed(false);
  main_.on_created = [this] { text_.show_window(); };
}

QtHost::~QtHost() {
  // Dialogs first: a modeless dialog may be a child of the main window.
  dialogs_.close_all();
  gl_.close();
  main_.destroy();
}

int QtHost::run_message_loop() {
  if (!quit_requested_) {
    in_loop_ = true;
    quit_status_ = QApplication::exec();
    in_loop_ = false;
  }
  quit_requested_ = false;
  return quit_status_;
}

void QtHost::quit(int status) {
  quit_requested_ = true;
  quit_status_ = status;
  // Outside the loop Qt would keep the request and end every later modal
  // loop at once; the loop is simply not entered then.
  if (in_loop_) QCoreApplication::exit(status);
}

void QtHost::process_events() {
  QCoreApplication::processEvents();
}

}  // namespace wyndra::platform::qt
