#pragma once

#include <QDialog>
#include <QPointer>
#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/dialog_model.h"
#include "platform/qt/qt_button_icons.h"

class QPushButton;

namespace wyndra::platform::qt {

// Dialog units to pixels for a font, as Windows converts them: the average
// character width of the alphabet over 4 horizontally, the font height over 8
// vertically.
struct DialogUnits {
  DialogUnits() = default;
  explicit DialogUnits(const QFont& font);
  int x(int units) const;
  int y(int units) const;
  int base_x = 0;
  int base_y = 0;
};

// One dialog on screen: the widgets laid out from the model's table, in the
// template's font. Controls with a place are put at it (dialog units); the
// others are stacked below in table order: buttons in rows, the statics that
// head a list directly above it, and the lists taking the height that the
// template's size leaves. A static heading a list starts its text where the
// list's rows start theirs, so that fixed-pitch columns line up under their
// heads. User actions go to the model's user_* calls (a list reports the
// user's clicks and selections, never the row a focus change makes current);
// the model's setters come back through on_changed and refresh the widgets.
class DialogWindow : public QDialog {
  Q_OBJECT

 public:
  // keep_alive holds a modeless dialog's model for the life of the window;
  // icons are the host's, shared with its other dialogs.
  DialogWindow(Dialog& model, QWidget* parent, std::shared_ptr<Dialog> keep_alive,
               ButtonIcons& icons);
  ~DialogWindow() override;

  Dialog& model() { return model_; }
  // The widget of the control with this id (the first such), or nullptr.
  QWidget* control_widget(int id) const;
  // Brings every widget of this id (0 also: the title) up to the model.
  void refresh(int id);
  // The model ended: remember the placement and close.
  void finish();
  // What a handler threw while this window ran it (the window then ended the
  // dialog), taken once, for the host to raise outside Qt's event loop.
  std::exception_ptr take_failure() { return std::exchange(failure_, nullptr); }
  // True while one of the dialog's handlers runs: a prompt asked now is
  // this dialog's.
  bool handling() const { return handling_ > 0; }
  // Told, after the window has closed, when a modeless dialog's handler threw.
  std::function<void(std::exception_ptr)> on_failure;

 protected:
  void reject() override;
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
  QPushButton* row_default_button() const;

 private:
  void build();
  void align_heads();
  QWidget* make_widget(std::size_t index, bool placed);
  void refresh_widget(std::size_t index);
  void remember_placement();
  // Runs a user action unless the widgets are being refreshed, then brings the
  // control back to the model (the procedure may have refused the change).
  void user(std::size_t index, const std::function<void(Dialog&, int)>& action);
  void user_later(std::size_t index, std::function<void(Dialog&, int)> action);
  // Runs a call into the model's handlers. An exception must not cross Qt's
  // event loop: it is kept, the dialog ends, and the host raises it again.
  void guarded(const std::function<void()>& call);
  void fail(std::exception_ptr failure);

  Dialog& model_;
  std::shared_ptr<Dialog> keep_alive_;
  std::vector<QWidget*> widgets_;                     // parallel to the model's controls
  std::vector<std::pair<QWidget*, QWidget*>> heads_;  // a static and the list it heads
  DialogUnits units_;
  ButtonIcons& icons_;
  bool updating_ = false;
  bool placed_ = false;
  int handling_ = 0;  // handlers running, one inside another's prompt
  std::exception_ptr failure_;
};

// Runs dialogs as Qt windows, the warning box as a QMessageBox.
class QtDialogs : public DialogHost {
 public:
  // parent gives the main window; gl_window the 3D window (nullptr while it
  // is closed), which owns the dialogs that control it.
  explicit QtDialogs(std::function<QWidget*()> parent,
                     std::function<QWidget*()> gl_window = nullptr)
      : parent_(std::move(parent)), gl_window_(std::move(gl_window)) {}
  ~QtDialogs() override;

  int run_modal(Dialog& dialog) override;
  void open_modeless(std::shared_ptr<Dialog> dialog) override;
  void message_box(const std::string& text, const std::string& caption,
                   BoxIcon icon = BoxIcon::warning) override;

  // The modeless dialogs still open.
  std::vector<DialogWindow*> modeless() const;
  // Destroys every modeless dialog window (their models do not end).
  void close_all();
  // The owner of a prompt (a modal dialog, a box, a file chooser): a window
  // of the 3D window's family when one of its dialogs' handlers asks (and
  // between two prompts no window is active, so the asking one is not
  // found that way), or when it is the active window; else the main window.
  QWidget* asking_window() const;

 private:
  QWidget* parent() const;
  // The shown 3D window, or nullptr.
  QWidget* gl_window() const;
  // The window, or one that owns it at any depth, is the 3D window.
  bool of_3d_family(const QWidget* w, const QWidget* gl) const;
  std::function<QWidget*()> parent_;
  std::function<QWidget*()> gl_window_;
  std::vector<QPointer<DialogWindow>> modeless_;
  std::vector<QPointer<DialogWindow>> modal_;  // the modal dialogs running, innermost last
  ButtonIcons icons_;
};

}  // namespace wyndra::platform::qt
