/*
 * Builds small Dialog models, shows them through QtHost and works their real widgets, to check
 * that model and window follow each other both ways. A modal test hands its actions to when_modal
 * before it calls run_modal, since run_modal returns only when the dialog has ended; the actions
 * find widgets by control id, click and type, and have to bring the dialog to its end. Handlers
 * log what they are told in a Calls list, which is compared afterwards together with the state
 * left in the model. Modeless dialogs are reached through the host's list of open windows, with
 * settle letting events run between steps.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <QTreeWidget>
#include <exception>
#include <functional>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/qt/qt_host.h"
#include "qt_test_support.h"

namespace wyndra::platform::qt {
namespace {

using testing::settle;
using testing::when_modal;
using Calls = std::vector<std::pair<int, int>>;

// The sample procedure of the dialog model's own test: an edit enabled by a
// check box, OK (default) and Cancel.
Dialog make_value_dialog(Calls& calls) {
  // The model holds a reference to calls in its handler, so the caller's list must outlive the
  // returned dialog.
  Dialog d(108, "Enter Value");
  d.add({.id = 1000, .kind = ControlKind::label, .caption = "&Value:"});
  d.add({.id = 1001, .kind = ControlKind::edit});
  d.add({.id = 1002, .kind = ControlKind::check_box, .caption = "Use"});
  d.add({.id = id_ok, .kind = ControlKind::default_button, .caption = "OK"});
  d.add({.id = id_cancel, .kind = ControlKind::button, .caption = "Cancel"});
  // Sets the starting state the tests look for: the edit holds 10.0 and is disabled until the box
  // is checked.
  d.on_init = [](Dialog& dlg) {
    dlg.set_text(1001, "10.0");
    dlg.set_enabled(1001, false);
  };
  d.on_command = [&calls](Dialog& dlg, int id, int code) {
    calls.emplace_back(id, code);
    // The model already holds the new check state when the command arrives, so the handler can
    // read it instead of toggling a state of its own.
    if (id == 1002) dlg.set_enabled(1001, dlg.checked(1002));
    // The result shows whether the typed text reached the model before OK was handled: exactly
    // "25" gives 25, anything else, such as the untouched "10.0", gives -5.
    if (id == id_ok) dlg.end(dlg.text(1001) == "25" ? 25 : -5);
    if (id == id_cancel) dlg.end(-1);
  };
  return d;
}

// Gives null when the window is not a DialogWindow or the control's widget is not a T, so a test
// that asserts the pointers also checks which widget class stands for each control kind.
template <class T>
T* widget(QWidget* window, int id) {
  auto* dialog = qobject_cast<DialogWindow*>(window);
  if (!dialog) return nullptr;
  return qobject_cast<T*>(dialog->control_widget(id));
}

TEST(QtDialogs, ModalDialogIsDrivenByClicksAndTyping) {
  QtHost host;
  Calls calls;
  Dialog dialog = make_value_dialog(calls);
  bool checked_init = false;
  // Runs while run_modal below is still waiting. An ASSERT that fails in here leaves the lambda
  // and not the test, which is why checked_init is tested again afterwards.
  when_modal([&](QWidget* w) {
    EXPECT_EQ(w->windowTitle(), "Enter Value");
    auto* edit = widget<QLineEdit>(w, 1001);
    auto* use = widget<QCheckBox>(w, 1002);
    auto* label = widget<QLabel>(w, 1000);
    ASSERT_TRUE(edit && use && label);
    EXPECT_EQ(label->text(), "Value:");  // the mnemonic mark is not shown
    EXPECT_EQ(edit->text(), "10.0");
    EXPECT_FALSE(edit->isEnabled());
    checked_init = true;
    // Without a point QTest clicks the middle of the widget, which can lie beyond the box and its
    // caption when the widget is wide; a point near the left edge hits the box.
    QTest::mouseClick(use, Qt::LeftButton, {}, QPoint(6, use->height() / 2));  // on the box
    EXPECT_TRUE(edit->isEnabled());
    edit->setFocus();
    // Selecting the old text makes the first key replace "10.0", so the edit ends up as "25" and
    // not as "10.025".
    edit->selectAll();
    QTest::keyClicks(edit, "25");
    QTest::keyClick(edit, Qt::Key_Return);  // the default button: OK
  });
  EXPECT_EQ(host.dialogs().run_modal(dialog), 25);
  EXPECT_TRUE(checked_init);
  EXPECT_EQ(dialog.text(1001), "25");
  EXPECT_TRUE(dialog.checked(1002));
  // Checking the box gives one command, the keys 2 and 5 give one text change each, and Return
  // gives the click of the default button. Filling the edit from on_init and enabling it add
  // nothing to the list.
  const Calls expected{{1002, notify::clicked},
                       {1001, notify::text_changed},
                       {1001, notify::text_changed},
                       {id_ok, notify::clicked}};
  EXPECT_EQ(calls, expected);
  // The placement started out empty; a width above zero shows that the window wrote its place back
  // to the model.
  EXPECT_GT(dialog.placement.width(), 0);
  EXPECT_FALSE(dialog.on_changed);  // the window let go of the model
}

TEST(QtDialogs, EscapeAndCloseBoxSendCancelAndTheProcedureDecides) {
  QtHost host;
  Dialog dialog(120, "Confirm");
  dialog.add({.id = 1, .kind = ControlKind::button, .caption = "OK"});
  int cancels = 0;
  dialog.on_command = [&](Dialog& d, int id, int code) {
    EXPECT_EQ(code, notify::clicked);
    // Counts cancels and ends the dialog at the second. The first leaves the count at 1 and the
    // dialog open, which is how a procedure refuses to close.
    if (id == id_cancel && ++cancels == 2) d.end(id_cancel);
  };
  bool stayed_open = false;
  when_modal([&](QWidget* w) {
    // Both ways of closing arrive as the same clicked command with id_cancel: Escape makes the
    // count 1 and the window stays, the close box makes it 2 and the dialog ends.
    QTest::keyClick(w, Qt::Key_Escape);  // refused by the procedure
    stayed_open = w->isVisible();
    w->close();  // the close box: accepted this time
  });
  EXPECT_EQ(host.dialogs().run_modal(dialog), id_cancel);
  EXPECT_TRUE(stayed_open);
  EXPECT_EQ(cancels, 2);
}

TEST(QtDialogs, PlacedControlsUseDialogUnitsAndThePlacementIsKept) {
  QtHost host;
  Dialog dialog(130, "Placed");
  // A place gives left, top, right and bottom in dialog units, not a width and height: this label
  // is 50 wide and 8 high.
  dialog.add({.id = 10, .kind = ControlKind::label, .caption = "Radius", .place = {7, 9, 57, 17}});
  dialog.add({.id = 11, .kind = ControlKind::edit, .place = {60, 7, 120, 21}});
  // Added after the label and the edit although it surrounds them, so the order of adding alone
  // would put it on top of both and let it take their clicks.
  dialog.add(
      {.id = 12, .kind = ControlKind::group_box, .caption = "Frame", .place = {4, 0, 130, 30}});
  dialog.add({.id = id_ok,
              .kind = ControlKind::default_button,
              .caption = "OK",
              .place = {70, 40, 120, 54}});
  dialog.on_command = [](Dialog& d, int id, int) {
    if (id == id_ok) d.end(id_ok);
  };
  // A placement with a size is taken as a remembered one, and the window must open at its top left
  // corner, 140,130.
  dialog.placement = {140, 130, 400, 300};
  QPoint opened_at;
  when_modal([&](QWidget* w) {
    const DialogUnits units(w->font());
    auto* edit = widget<QLineEdit>(w, 11);
    ASSERT_TRUE(edit);
    // Left 60 to right 120 is a width of 60 units and top 7 to bottom 21 a height of 14. For the
    // size checked below, the group box reaches furthest right at 130 and the button furthest down
    // at 54; 7 more each way gives 137 by 61.
    EXPECT_EQ(edit->geometry(), QRect(units.x(60), units.y(7), units.x(60), units.y(14)));
    EXPECT_EQ(widget<QLabel>(w, 10)->geometry(),
              QRect(units.x(7), units.y(9), units.x(50), units.y(8)));
    // The dialog fits its controls with a margin of 7 units.
    EXPECT_EQ(w->size(), QSize(units.x(137), units.y(61)));
    // The group box lies behind the controls over it.
    EXPECT_EQ(edit->parentWidget()->childAt(edit->geometry().center()), edit);
    // Read while the window still exists; the comparison waits until run_modal has returned.
    opened_at = w->frameGeometry().topLeft();
    w->move(200, 210);
    // The window system may carry out a move later than the call. Closing before it has arrived
    // could leave the old position in the placement checked at the end.
    testing::wait_until([&] { return w->frameGeometry().topLeft() == QPoint(200, 210); });
    QTest::mouseClick(widget<QPushButton>(w, id_ok), Qt::LeftButton);
  });
  EXPECT_EQ(host.dialogs().run_modal(dialog), id_ok);
  EXPECT_EQ(opened_at, QPoint(140, 130));
  EXPECT_EQ(dialog.placement.left, 200);
  EXPECT_EQ(dialog.placement.top, 210);
}

// A combo box's place reaches down over its drop-down list; the dialog is as
// tall as its template, or its controls as shown, and leaves no empty band
// below them for the list.
TEST(QtDialogs, AComboBoxDropDownTakesNoRoomInTheDialog) {
  // The first case takes the given size, 140 by 60. The second gives none, so the size comes from
  // the controls.
  struct Case {
    const char* name;
    Size size;
    int expected_height;  // dialog units
  } cases[] = {
      {"the template's size", {140, 60}, 60},
      // The button ends at 44, the closed combo box above it: 7 units below.
      {"no template size", {0, 0}, 51},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QtHost host;
    Dialog dialog(160, "Machine");
    dialog.size = c.size;
    // The place ends at 127, far below either expected height; counted in full it would make the
    // second dialog 134 units high instead of 51.
    dialog.add({.id = 10, .kind = ControlKind::combo_box, .place = {7, 7, 107, 127}});
    dialog.add({.id = id_ok,
                .kind = ControlKind::default_button,
                .caption = "OK",
                .place = {7, 30, 57, 44}});
    dialog.on_command = [](Dialog& d, int id, int) {
      if (id == id_ok) d.end(id_ok);
    };
    QSize size;
    QSize expected;
    QRect combo;
    when_modal([&](QWidget* w) {
      const DialogUnits units(w->font());
      size = w->size();
      // Without a template width the combo box decides: its right edge at 107 plus the margin of 7
      // gives 114. The template's 140 is larger and stands.
      expected = QSize(units.x(std::max(c.size.width, 114)), units.y(c.expected_height));
      combo = widget<QComboBox>(w, 10)->geometry();
      QTest::mouseClick(widget<QPushButton>(w, id_ok), Qt::LeftButton);
    });
    EXPECT_EQ(host.dialogs().run_modal(dialog), id_ok);
    EXPECT_EQ(size, expected);
    EXPECT_LE(combo.bottom(), size.height()) << "the combo box is cut";
  }
}

TEST(QtDialogs, EveryControlKindFollowsTheModelBothWays) {
  QtHost host;
  Dialog dialog(140, "All kinds");
  // A doubled ampersand stands for one shown ampersand, while a single one marks the mnemonic.
  dialog.add({.id = 20, .kind = ControlKind::label, .caption = "Tom && Jerry"});
  dialog.add({.id = 21, .kind = ControlKind::multiline_edit});
  dialog.add({.id = 22, .kind = ControlKind::group_box, .caption = "Options"});
  dialog.add({.id = 23, .kind = ControlKind::radio_button, .caption = "Helical"});
  dialog.add({.id = 24, .kind = ControlKind::radio_button, .caption = "Polar"});
  dialog.add({.id = 25, .kind = ControlKind::list_box});
  dialog.add({.id = 26, .kind = ControlKind::combo_box});
  dialog.add({.id = 27, .kind = ControlKind::track_bar, .range_min = 10, .range_max = 50});
  dialog.add({.id = 28, .kind = ControlKind::list_view, .columns = {"Name", "Size"}});
  dialog.add({.id = 29, .kind = ControlKind::button, .caption = "Apply"});
  dialog.add({.id = id_ok, .kind = ControlKind::default_button, .caption = "OK"});
  dialog.on_init = [](Dialog& d) {
    // The model separates lines with CR LF and the widget with LF alone; the text is converted on
    // the way in here and back again when the user edits it.
    d.set_text(21, "one\r\ntwo");
    d.set_checked(23, true);
    d.set_items(25, {"A.PAY", "B.PAY", "C.PAY"});
    d.set_selection(25, 0);
    d.set_items(26, {"metric", "imperial"});
    d.set_selection(26, 0);
    d.set_position(27, 30);
    // A tab within an item divides it into the columns of the list view.
    d.set_items(28, {"liner\t12", "dome\t7"});
  };
  Calls calls;
  dialog.on_command = [&](Dialog& d, int id, int code) {
    calls.emplace_back(id, code);
    // The handler keeps the pair exclusive in the model: a click on 24 clears 23, and a click on
    // 23 clears 24. Clearing the other button from here brings no further command.
    if (id == 23 || id == 24) d.set_checked(id == 23 ? 24 : 23, false);  // the radio group
    if (id == 25 && code == notify::selection_changed)
      d.set_caption(20, "picked " + std::to_string(d.selection(25)));
    // Changes made from inside a handler must show in the open window: new items, a hidden slider,
    // a disabled combo box and a new title.
    if (id == 29) {
      d.set_items(25, {"X.PAY"});
      d.set_visible(27, false);
      d.set_enabled(26, false);
      d.set_title("Applied");
    }
    if (id == id_ok) d.end(id_ok);
  };
  when_modal([&](QWidget* w) {
    auto* text = widget<QPlainTextEdit>(w, 21);
    auto* helical = widget<QRadioButton>(w, 23);
    auto* polar = widget<QRadioButton>(w, 24);
    auto* list = widget<QListWidget>(w, 25);
    auto* combo = widget<QComboBox>(w, 26);
    auto* slider = widget<QSlider>(w, 27);
    auto* view = widget<QTreeWidget>(w, 28);
    auto* group = widget<QGroupBox>(w, 22);
    ASSERT_TRUE(text && helical && polar && list && combo && slider && view && group);
    EXPECT_EQ(widget<QLabel>(w, 20)->text(), "Tom & Jerry");
    EXPECT_EQ(group->title(), "Options");
    EXPECT_EQ(text->toPlainText(), "one\ntwo");
    EXPECT_TRUE(helical->isChecked());
    EXPECT_EQ(list->count(), 3);
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_EQ(combo->currentText(), "metric");
    EXPECT_EQ(slider->minimum(), 10);
    EXPECT_EQ(slider->maximum(), 50);
    EXPECT_EQ(slider->value(), 30);
    EXPECT_EQ(view->headerItem()->text(1), "Size");
    ASSERT_EQ(view->topLevelItemCount(), 2);
    EXPECT_EQ(view->topLevelItem(1)->text(0), "dome");
    EXPECT_EQ(view->topLevelItem(1)->text(1), "7");
    EXPECT_TRUE(calls.empty());  // filling the widgets is no user action

    QTest::mouseClick(polar, Qt::LeftButton, {}, QPoint(6, polar->height() / 2));
    EXPECT_TRUE(polar->isChecked());
    EXPECT_FALSE(helical->isChecked());
    list->setCurrentRow(2);
    // The signal is raised by hand, so this step tests the route from the signal to the handler
    // without a real double click; the mouse itself is used in the lists test further down.
    emit list->itemDoubleClicked(list->item(2));
    settle();
    EXPECT_EQ(widget<QLabel>(w, 20)->text(), "picked 2");
    // Down moves the combo box from metric, row 0, to imperial, row 1, as a user's key would, and
    // the model must take over that selection.
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Down);
    settle();
    slider->setValue(45);
    view->setCurrentItem(view->topLevelItem(1));
    settle();
    // Replacing the whole text at once counts as one change, unlike typing, which reports each
    // key.
    text->setPlainText("three\nfour");
    // No settle follows: the handler runs within the click, so its changes can be checked at once.
    QTest::mouseClick(widget<QPushButton>(w, 29), Qt::LeftButton);
    EXPECT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), "X.PAY");
    EXPECT_TRUE(slider->isHidden());
    EXPECT_FALSE(combo->isEnabled());
    EXPECT_EQ(w->windowTitle(), "Applied");
    QTest::mouseClick(widget<QPushButton>(w, id_ok), Qt::LeftButton);
  });
  EXPECT_EQ(host.dialogs().run_modal(dialog), id_ok);
  EXPECT_TRUE(dialog.checked(24));
  EXPECT_FALSE(dialog.checked(23));
  EXPECT_EQ(dialog.selection(26), 1);
  // Hiding the slider leaves its position in the model as it was last set.
  EXPECT_EQ(dialog.at(27).position, 45);
  EXPECT_EQ(dialog.selection(28), 1);
  EXPECT_EQ(dialog.text(21), "three\r\nfour");
  EXPECT_EQ(dialog.selection(25), -1);  // refilled
  // One entry for each thing done, in order. The refill of list 25 by the Apply handler drops its
  // selection to -1 but is not reported, since the program did it and not the user.
  const Calls expected{{24, notify::clicked},          {25, notify::selection_changed},
                       {25, notify::double_clicked},   {26, notify::selection_changed},
                       {27, notify::position_changed}, {28, notify::selection_changed},
                       {21, notify::text_changed},     {29, notify::clicked},
                       {id_ok, notify::clicked}};
  EXPECT_EQ(calls, expected);
}

TEST(QtDialogs, ModelessDialogStaysOpenUntilItEndsItself) {
  QtHost host;
  auto dialog = std::make_shared<Dialog>(150, "Progress");
  dialog->add({.id = 30, .kind = ControlKind::label, .caption = "Working"});
  dialog->add({.id = id_cancel, .kind = ControlKind::button, .caption = "Stop"});
  dialog->on_command = [](Dialog& d, int id, int) {
    if (id == id_cancel) d.end(id_cancel);
  };
  // Watches the model without keeping it alive. Once the test gives up its own pointer below, the
  // open window has to be what holds the dialog.
  std::weak_ptr<Dialog> watch = dialog;
  host.dialogs().open_modeless(dialog);
  dialog.reset();
  settle();
  const auto open = host.qt_dialogs().modeless();
  // Has to hold before open[0] is read, hence an ASSERT.
  ASSERT_EQ(open.size(), 1u);
  DialogWindow* window = open[0];
  EXPECT_FALSE(window->isModal());
  // The change is made through the model after the window is open, with no handler running, and
  // must still reach the label at once. The pointer from lock lives only for this statement, so it
  // does not keep the dialog alive.
  watch.lock()->set_caption(30, "Half done");
  EXPECT_EQ(qobject_cast<QLabel*>(window->control_widget(30))->text(), "Half done");
  QTest::mouseClick(qobject_cast<QPushButton*>(window->control_widget(id_cancel)), Qt::LeftButton);
  // The window is removed by the event loop after the dialog has ended, so events must run before
  // the list and the weak pointer are looked at.
  settle();
  EXPECT_TRUE(host.qt_dialogs().modeless().empty());
  EXPECT_TRUE(watch.expired());  // the window, and with it the model, is gone
}

// What a handler throws must not cross Qt's event loop. A modal dialog
// closes and run_modal raises it to its caller; a modeless one closes and the
// host's failure route gets it. Other dialogs run on.
TEST(QtDialogs, AHandlersExceptionClosesItsDialogAndReachesTheCaller) {
  QtHost host;
  // Makes a dialog whose one button throws from its handler; the number tells later which dialog
  // was reported.
  const auto throwing = [](int number) {
    auto dialog = std::make_shared<Dialog>(number, "Calculate");
    dialog->add({.id = 40, .kind = ControlKind::button, .caption = "Calculate"});
    dialog->on_command = [](Dialog&, int id, int) {
      if (id == 40) throw std::length_error("vector too long");
    };
    return dialog;
  };
  // Turns a held exception into its text by raising it again; an empty pointer gives "nothing", so
  // a test that caught nothing fails with a readable difference.
  const auto what = [](std::exception_ptr e) -> std::string {
    try {
      if (e) std::rethrow_exception(e);
    } catch (const std::exception& error) {
      return error.what();
    }
    return "nothing";
  };

  auto modal = throwing(213);
  // Starts out as true, so the check below fails if run_modal returns without throwing.
  bool left_open = true;
  when_modal([](QWidget* w) { QTest::mouseClick(widget<QPushButton>(w, 40), Qt::LeftButton); });
  std::exception_ptr raised;
  try {
    host.dialogs().run_modal(*modal);
  } catch (...) {
    raised = std::current_exception();
    // Looked at inside the catch block: by the time the exception reaches the caller, the modal
    // window must already be gone.
    left_open = QApplication::activeModalWidget() != nullptr;
  }
  EXPECT_EQ(what(raised), "vector too long");
  EXPECT_FALSE(left_open);
  EXPECT_TRUE(modal->ended());

  std::vector<std::pair<int, std::string>> reported;
  // A modeless dialog has no caller waiting for it, so its exception comes here with the dialog it
  // belongs to. The route is set before the dialog is opened.
  host.dialogs().on_dialog_failure = [&](const Dialog& d, std::exception_ptr e) {
    reported.emplace_back(d.number(), what(e));
  };
  // The new dialog replaces the first in modal, which frees that one, and watch follows the new
  // one.
  std::weak_ptr<Dialog> watch = modal = throwing(150);
  host.dialogs().open_modeless(modal);
  modal.reset();
  settle();
  ASSERT_EQ(host.qt_dialogs().modeless().size(), 1u);
  QTest::mouseClick(widget<QPushButton>(host.qt_dialogs().modeless()[0], 40), Qt::LeftButton);
  settle();
  // Exactly one report, with the number of the modeless dialog: the modal failure before it went
  // to its caller and not to this route.
  EXPECT_EQ(reported, (std::vector<std::pair<int, std::string>>{{150, "vector too long"}}));
  EXPECT_TRUE(host.qt_dialogs().modeless().empty());
  EXPECT_TRUE(watch.expired());

  // An ordinary dialog run after both failures shows that the host still works: Cancel ends it
  // with -1.
  Calls calls;
  Dialog next = make_value_dialog(calls);
  when_modal(
      [](QWidget* w) { QTest::mouseClick(widget<QPushButton>(w, id_cancel), Qt::LeftButton); });
  EXPECT_EQ(host.dialogs().run_modal(next), -1);
}

TEST(QtDialogs, MessageBoxIsAWarningWithOk) {
  QtHost host;
  // Set inside the lambda, so that a box which did not appear, or was of another class, fails the
  // test.
  bool seen = false;
  when_modal([&](QWidget* w) {
    auto* box = qobject_cast<QMessageBox*>(w);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->windowTitle(), "Wyndra Message");
    EXPECT_EQ(box->text(), "Mandrel file not found: DOME.MAN");
    EXPECT_EQ(box->icon(), QMessageBox::Warning);
    EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
    seen = true;
    // The box is modal, so message_box returns only after this click.
    box->button(QMessageBox::Ok)->click();
  });
  host.dialogs().message_box("Mandrel file not found: DOME.MAN", "Wyndra Message");
  EXPECT_TRUE(seen);
}

// What a list tells its procedure is what the user did with it: a row
// selected by mouse or keys, a click on a row of a list view (the selected
// row too), a double click. A list taking the focus, which makes a row
// current, tells it nothing.
TEST(QtDialogs, ListsReportTheUsersClicksAndSelectionsButNotTheFocus) {
  QtHost host;
  Dialog dialog(160, "Lists");
  dialog.add({.id = 41, .kind = ControlKind::list_box, .items = {"A.PAY", "B.PAY", "C.PAY"}});
  dialog.add({.id = 42,
              .kind = ControlKind::list_view,
              .items = {"one\t1", "two\t2", "three\t3"},
              .columns = {"Name", "Value"}});
  dialog.add({.id = id_ok, .kind = ControlKind::default_button, .caption = "OK"});
  Calls calls;
  dialog.on_command = [&calls](Dialog& d, int id, int code) {
    calls.emplace_back(id, code);
    if (id == id_ok) d.end(id_ok);
  };
  // One user action and the exact commands it must cause; an empty list means that the procedure
  // hears nothing.
  struct Step {
    const char* what;
    std::function<void(QListWidget*, QTreeWidget*)> act;
    Calls told;
  };
  // visualRect counts from the viewport, so the clicks on rows are sent to the viewport and not to
  // the view around it.
  const auto row_centre = [](QAbstractItemView* view, int row) {
    return view->visualRect(view->model()->index(row, 0)).center();
  };
  // The steps build on each other and cannot be reordered. The view goes to row 1 by a click, is
  // clicked there again, then moves to row 2 by a key; the list goes to row 2 and is double
  // clicked there. A click on a view row reports clicked as well, a click on a list row reports
  // its selection alone.
  const Step steps[] = {
      {"focus on both lists",
       [](QListWidget* list, QTreeWidget* view) {
         // The focus event is sent straight to each widget, so the step does not depend on the
         // window being active on the desktop.
         for (QWidget* w : {static_cast<QWidget*>(list), static_cast<QWidget*>(view)}) {
           QFocusEvent focus(QEvent::FocusIn, Qt::TabFocusReason);
           QApplication::sendEvent(w, &focus);
         }
       },
       {}},
      {"click on a view row",
       [&](QListWidget*, QTreeWidget* view) {
         QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, row_centre(view, 1));
       },
       {{42, notify::selection_changed}, {42, notify::clicked}}},
      {"click on the selected view row",
       [&](QListWidget*, QTreeWidget* view) {
         QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, row_centre(view, 1));
       },
       {{42, notify::clicked}}},
      {"key down in the view",
       [](QListWidget*, QTreeWidget* view) { QTest::keyClick(view, Qt::Key_Down); },
       {{42, notify::selection_changed}}},
      {"click on a list row",
       [&](QListWidget* list, QTreeWidget*) {
         QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row_centre(list, 2));
       },
       {{41, notify::selection_changed}}},
      {"double click on the selected list row",
       [&](QListWidget* list, QTreeWidget*) {
         QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row_centre(list, 2));
       },
       {{41, notify::double_clicked}}},
  };
  when_modal([&](QWidget* w) {
    auto* list = widget<QListWidget>(w, 41);
    auto* view = widget<QTreeWidget>(w, 42);
    ASSERT_TRUE(list && view);
    testing::wait_shown(*w);
    for (const Step& step : steps) {
      // Emptied before each step, so what is compared belongs to that step alone.
      calls.clear();
      step.act(list, view);
      settle();
      EXPECT_EQ(calls, step.told) << step.what;
    }
    QTest::mouseClick(widget<QPushButton>(w, id_ok), Qt::LeftButton);
  });
  EXPECT_EQ(host.dialogs().run_modal(dialog), id_ok);
  // Where the steps leave both lists: the last of three rows, counted from 0.
  EXPECT_EQ(dialog.selection(41), 2);
  EXPECT_EQ(dialog.selection(42), 2);
}

// The leftmost column of w's image with a dark pixel inside rect, -1 none.
int first_dark_column(const QImage& image, const QRect& rect) {
  // Goes column by column from the left, so the first dark pixel found lies in the leftmost such
  // column. Points outside the image are passed over, and dark means a lightness below 100 of 255.
  for (int x = rect.left(); x <= rect.right(); ++x)
    for (int y = rect.top(); y <= rect.bottom(); ++y)
      if (image.valid(x, y) && image.pixelColor(x, y).lightness() < 100) return x;
  return -1;
}

// A dialog that gives no control positions but its size and a fixed-pitch
// face: the statics heading the list stand directly above it and start their
// text where its rows start theirs, in a font whose glyphs share one
// advance, and the list takes the height the dialog's size leaves.
TEST(QtDialogs, AStackedListTakesTheRoomLeftUnderItsHeadsInTheFixedPitchFont) {
  QtHost host;
  Dialog dialog(170, "Table");
  dialog.size = {200, 200};
  dialog.font = {"Courier New", 8};
  dialog.add({.id = 50, .kind = ControlKind::label, .caption = "Cycles"});
  dialog.add({.id = 51, .kind = ControlKind::edit});
  // Two heads in a row, to show that they are stacked without a gap between them as well as above
  // the list.
  dialog.add({.id = 52, .kind = ControlKind::label, .caption = "NO.  CYCLES"});
  dialog.add({.id = 53, .kind = ControlKind::label, .caption = "NO.  CYCLES"});
  dialog.add({.id = 54, .kind = ControlKind::list_box, .items = {"NO.  22", "NO.  24"}});
  dialog.add({.id = id_ok, .kind = ControlKind::default_button, .caption = "OK"});
  dialog.on_command = [](Dialog& d, int id, int) {
    if (id == id_ok) d.end(id_ok);
  };
  when_modal([&](QWidget* w) {
    testing::wait_shown(*w);
    const QFontMetricsF metrics(w->font());
    // Narrow, wide, punctuation and blank characters must each be as wide as an M; a proportional
    // font put in place of the requested one would fail on the i.
    for (const char c : std::string_view("iW.1 "))
      EXPECT_DOUBLE_EQ(metrics.horizontalAdvance(QLatin1Char(c)),
                       metrics.horizontalAdvance(QLatin1Char('M')))
          << "'" << c << "' in " << QFontInfo(w->font()).family().toStdString();
    const DialogUnits units(w->font());
    EXPECT_EQ(w->size(), QSize(units.x(200), units.y(200)));

    auto* first_head = widget<QLabel>(w, 52);
    auto* head = widget<QLabel>(w, 53);
    auto* list = widget<QListWidget>(w, 54);
    auto* ok = widget<QPushButton>(w, id_ok);
    ASSERT_TRUE(first_head && head && list && ok);
    // QRect's bottom is the last row inside the rectangle, so bottom plus 1 equal to the next top
    // means that the two touch without overlapping.
    EXPECT_EQ(first_head->geometry().bottom() + 1, head->geometry().top());
    EXPECT_EQ(head->geometry().bottom() + 1, list->geometry().top());
    // The list takes the spare height: it fills more than half the window, and less than 14 units
    // lie between it and the OK button.
    EXPECT_GT(list->height(), w->height() / 2);
    EXPECT_LT(ok->geometry().top() - list->geometry().bottom(), units.y(14));

    const QImage image = w->grab().toImage();
    // The row's rectangle counts from the list's viewport and is moved into window coordinates,
    // those of the grabbed image.
    const QRect row =
        list->visualItemRect(list->item(0)).translated(list->viewport()->mapTo(w, QPoint(0, 0)));
    const int head_text = first_dark_column(image, head->geometry());
    // Without this, a head and a row that both show no text would give -1 twice and pass as
    // aligned.
    ASSERT_GE(head_text, 0);
    EXPECT_EQ(head_text, first_dark_column(image, row)) << "the head is not over the column";
    QTest::mouseClick(ok, Qt::LeftButton);
  });
  EXPECT_EQ(host.dialogs().run_modal(dialog), id_ok);
}

}  // namespace
}  // namespace wyndra::platform::qt
