#pragma once

// A user at the screen of the running program: chooses items of the main
// window's menu bar when the program is idle and answers the modal windows
// the commands open, one expected window after another, with the widgets as
// a person would use them (typing, clicking, picking rows).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <deque>
#include <functional>
#include <string>

#include "platform/qt/qt_host.h"

namespace wyndra::platform::qt::testing {

// ---- answering one dialog window ----

template <class T>
T* control(DialogWindow& dialog, int id) {
  auto* widget = qobject_cast<T*>(dialog.control_widget(id));
  EXPECT_NE(widget, nullptr) << "dialog " << dialog.model().number() << " has no such control "
                             << id;
  return widget;
}

// Lets queued calls run: list and combo selections reach the procedure
// after the view has finished its own change.
inline void let_events_run() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// Replaces the text of an edit box by typing over it.
inline void type_into(DialogWindow& dialog, int id, const QString& text) {
  QLineEdit* edit = control<QLineEdit>(dialog, id);
  if (!edit) return;
  EXPECT_TRUE(edit->isEnabled() && edit->isVisible()) << "edit " << id << " cannot be typed into";
  edit->setFocus();
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Delete);
  QTest::keyClicks(edit, text);
  EXPECT_EQ(dialog.model().text(id), text.toStdString())
      << "edit " << id << " did not reach the dialog";
}

// Clicks a push button, check box or radio button.
inline void click(DialogWindow& dialog, int id) {
  QAbstractButton* button = control<QAbstractButton>(dialog, id);
  if (!button) return;
  EXPECT_TRUE(button->isEnabled() && button->isVisible())
      << "button " << id << " cannot be clicked";
  QTest::mouseClick(button, Qt::LeftButton);
}

// Clicks a row of a list box.
inline void click_row(DialogWindow& dialog, int id, int row) {
  QListWidget* list = control<QListWidget>(dialog, id);
  if (!list) return;
  QListWidgetItem* item = list->item(row);
  ASSERT_NE(item, nullptr) << "list " << id << " has no row " << row;
  list->scrollToItem(item);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
  let_events_run();
  EXPECT_EQ(dialog.model().selection(id), row) << "list " << id << " did not tell the dialog";
}

// Picks a row of a combo box with the keyboard: Home, then Down.
inline void pick_combo_row(DialogWindow& dialog, int id, int row) {
  QComboBox* combo = control<QComboBox>(dialog, id);
  if (!combo) return;
  ASSERT_LT(row, combo->count()) << "combo " << id << " has no row " << row;
  combo->setFocus();
  QTest::keyClick(combo, Qt::Key_Home);
  for (int i = 0; i < row; ++i) QTest::keyClick(combo, Qt::Key_Down);
  let_events_run();
  EXPECT_EQ(dialog.model().selection(id), row) << "combo " << id << " did not tell the dialog";
}

// The action of the main window's menu bar that sends this command.
inline QAction* menu_action(QMenuBar* bar, int command) {
  std::function<QAction*(const QList<QAction*>&)> find = [&](const QList<QAction*>& actions) {
    for (QAction* action : actions) {
      if (QMenu* menu = action->menu()) {
        if (QAction* found = find(menu->actions())) return found;
      } else if (!action->isSeparator() && action->data().toInt() == command) {
        return action;
      }
    }
    return static_cast<QAction*>(nullptr);
  };
  return bar ? find(bar->actions()) : nullptr;
}

// ---- the script ----

class ScriptedUser {
 public:
  using DialogAnswer = std::function<void(DialogWindow&)>;

  explicit ScriptedUser(QtHost& host) : host_(host) {
    QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
    timer_.setInterval(10);
    timer_.start();
    since_step_.start();
  }

  // Runs act once the program is idle: its main window up, no command
  // pending and no modal window open.
  ScriptedUser& when_idle(std::string what, std::function<void()> act) {
    steps_.push_back({std::move(what), Kind::idle, 0, [act](QWidget*) { act(); }});
    return *this;
  }
  // Chooses the menu item of this command once the program is idle.
  ScriptedUser& menu(int command) {
    const std::string what = "menu command " + std::to_string(command);
    return when_idle(what, [this, command, what] {
      QAction* action = menu_action(frame()->menuBar(), command);
      if (!action || !action->isEnabled()) return fault(what + " is not offered");
      action->trigger();
    });
  }
  // Answers the dialog of this number.
  ScriptedUser& dialog(int number, DialogAnswer answer) {
    steps_.push_back({"dialog " + std::to_string(number), Kind::dialog, number,
                      [answer](QWidget* w) { answer(*qobject_cast<DialogWindow*>(w)); }});
    return *this;
  }
  // Answers the dialog of this number with actions that open further windows
  // (a record dialog, a question, a warning box): the steps after this one
  // answer them while it runs. The answer must end its own dialog.
  ScriptedUser& dialog_opening(int number, DialogAnswer answer) {
    dialog(number, std::move(answer));
    steps_.back().opens_windows = true;
    return *this;
  }
  // Types a full path into the file chooser and presses Enter.
  ScriptedUser& choose_file(const std::string& path) {
    steps_.push_back({"file chooser for " + path, Kind::file, 0, [path](QWidget* w) {
                        auto* edit = w->findChild<QLineEdit*>("fileNameEdit");
                        ASSERT_NE(edit, nullptr);
                        edit->setText(QString::fromStdString(path));
                        QTest::keyClick(edit, Qt::Key_Return);
                      }});
    return *this;
  }
  // Cancels the file chooser.
  ScriptedUser& cancel_file() {
    steps_.push_back({"file chooser to cancel", Kind::file, 0,
                      [](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); }});
    return *this;
  }
  // Takes the name the file chooser offers; offered receives it.
  ScriptedUser& accept_offered_file(QString& offered) {
    steps_.push_back({"file chooser with a name offered", Kind::file, 0, [&offered](QWidget* w) {
                        auto* edit = w->findChild<QLineEdit*>("fileNameEdit");
                        ASSERT_NE(edit, nullptr);
                        offered = edit->text();
                        QTest::keyClick(edit, Qt::Key_Return);
                      }});
    return *this;
  }
  // Lets look see a message box as it stands on screen, then presses OK.
  ScriptedUser& box(std::function<void(QMessageBox&)> look) {
    steps_.push_back({"message box", Kind::box, 0, [look](QWidget* w) {
                        auto* box = qobject_cast<QMessageBox*>(w);
                        look(*box);
                        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
                      }});
    return *this;
  }
  // Presses OK in a warning box (a message box); its text goes to shown.
  ScriptedUser& warning(QString& shown) {
    return box([&shown](QMessageBox& box) { shown = box.text(); });
  }
  // Closes the main window once the program is idle, which ends it.
  ScriptedUser& close_program() {
    return when_idle("closing the program", [this] { frame()->close(); });
  }

  // Every deviation from the script: windows no step expected, a step not
  // reached in time, a window its answer left open.
  const QStringList& faults() const { return faults_; }

 private:
  enum class Kind { idle, dialog, file, box, other };
  struct Step {
    std::string what;
    Kind kind;
    int number;
    std::function<void(QWidget*)> act;
    bool opens_windows = false;
  };

  MainFrame* frame() const { return host_.qt_main_window().frame(); }

  void fault(const std::string& text) { faults_ << QString::fromStdString(text); }

  static Kind kind_of(QWidget* modal) {
    if (qobject_cast<DialogWindow*>(modal)) return Kind::dialog;
    if (qobject_cast<QFileDialog*>(modal)) return Kind::file;
    if (qobject_cast<QMessageBox*>(modal)) return Kind::box;
    return Kind::other;
  }

  static std::string describe(QWidget* modal) {
    if (auto* d = qobject_cast<DialogWindow*>(modal))
      return "dialog " + std::to_string(d->model().number()) + " \"" +
             d->windowTitle().toStdString() + "\"";
    if (auto* box = qobject_cast<QMessageBox*>(modal))
      return "box \"" + box->text().toStdString() + "\"";
    return modal->metaObject()->className() + std::string(" \"") +
           modal->windowTitle().toStdString() + "\"";
  }

  // Closes a window the script did not expect, the way that ends it for sure.
  static void dismiss(QWidget* modal) {
    if (auto* d = qobject_cast<DialogWindow*>(modal))
      d->model().end(id_cancel);
    else if (auto* box = qobject_cast<QMessageBox*>(modal))
      box->done(QMessageBox::Ok);
    else if (auto* q = qobject_cast<QDialog*>(modal))
      q->reject();
  }

  bool idle() const {
    return frame() && frame()->isVisible() && !host_.qt_main_window().command_pending();
  }

  void poll() {
    if (busy_) return;
    // A file chooser that was answered runs on until its owner takes the
    // name: the window below it is not looked at before the chooser is gone.
    if (closing_file_ && !closing_file_->isVisible()) return;
    busy_ = true;
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && !modal->isVisible()) modal = nullptr;
    if (modal && modal == opening_) {
      // Between the actions of an answer that opens windows.
      busy_ = false;
      return;
    }
    if (aborting_) {
      // Out of the script: end whatever is open, then the program.
      if (modal)
        dismiss(modal);
      else if (idle())
        frame()->close();
    } else if (modal && modal == answered_) {
      // The answer left its window open: the procedure refused it.
      fault("answer of " + describe(modal) + " left it open");
      dismiss(modal);
    } else if (modal) {
      answered_ = nullptr;
      if (steps_.empty() || steps_.front().kind != kind_of(modal) ||
          (steps_.front().kind == Kind::dialog &&
           qobject_cast<DialogWindow*>(modal)->model().number() != steps_.front().number)) {
        fault("unexpected " + describe(modal) +
              (steps_.empty() ? std::string() : " while waiting for " + steps_.front().what));
        dismiss(modal);
      } else {
        take_step(modal);
        answered_ = modal;
      }
    } else {
      answered_ = nullptr;
      if (!steps_.empty() && steps_.front().kind == Kind::idle && idle()) take_step(nullptr);
    }
    if (!aborting_ && !steps_.empty() && since_step_.elapsed() > kPatienceMs) {
      fault(steps_.front().what + " not reached");
      steps_.clear();
      aborting_ = true;
    }
    busy_ = false;
  }

  void take_step(QWidget* modal) {
    if (steps_.front().kind == Kind::file) closing_file_ = modal;
    Step step = std::move(steps_.front());
    steps_.pop_front();
    since_step_.restart();
    if (!step.opens_windows) {
      step.act(modal);
      return;
    }
    // Acted on from a call of its own: the script's timer does not fire
    // again until its handler returns, and the windows this answer opens run
    // their own loops, in which the script goes on.
    opening_ = modal;
    QTimer::singleShot(0, modal, [this, act = std::move(step.act), modal] {
      act(modal);
      opening_ = nullptr;
    });
  }

  static constexpr int kPatienceMs = 10000;

  QtHost& host_;
  QTimer timer_;
  QElapsedTimer since_step_;
  std::deque<Step> steps_;
  QPointer<QWidget> answered_;
  QPointer<QWidget> opening_;  // the dialog whose answer is opening windows
  QPointer<QWidget> closing_file_;
  QStringList faults_;
  bool busy_ = false;
  bool aborting_ = false;
};

}  // namespace wyndra::platform::qt::testing
