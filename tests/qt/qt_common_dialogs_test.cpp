// The common dialogs as the program shows them: the question box, the value
// prompt, the file chooser and the Formwiz parameter sheet, their models laid
// out by the Qt host, with catalogue captions.
#include <gtest/gtest.h>

#include <unistd.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>

#include "base/catalogue.h"
#include "base/common_dialog_state.h"
#include "base/question_dialog.h"
#include "base/select_file.h"
#include "base/session.h"
#include "base/value_dialog.h"
#include "designs/axisymmetric/framework/formwiz_fields.h"
#include "designs/axisymmetric/framework/formwiz_sheet.h"
#include "platform/qt/qt_host.h"
#include "qt_test_support.h"

namespace wyndra::platform::qt {
namespace {

using testing::when_modal;

template <class T>
T* widget(QWidget* window, int id) {
  auto* dialog = qobject_cast<DialogWindow*>(window);
  return dialog ? qobject_cast<T*>(dialog->control_widget(id)) : nullptr;
}

TEST(QtCommonDialogs, QuestionBoxShowsItsCatalogueCaptionAndQuestion) {
  QtHost host;
  Session session(host);
  load_language(session, 1);
  QString title;
  QString question;
  when_modal([&](QWidget* window) {
    title = window->windowTitle();
    if (auto* label = widget<QLabel>(window, 1007)) question = label->text();
    auto* no = widget<QPushButton>(window, 2);
    ASSERT_NE(no, nullptr);
    QTest::mouseClick(no, Qt::LeftButton);
  });
  int answer = 0;
  ask_yes_no(session, 126, answer, 0);
  EXPECT_EQ(answer, 2);
  EXPECT_EQ(title.toStdString(), get_message_utf8(session, 633));
  EXPECT_EQ(question.toStdString(), get_message_utf8(session, 126));
}

TEST(QtCommonDialogs, ValuePromptShowsTheCurrentValueAndReadsTheEntry) {
  QtHost host;
  Session session(host);
  load_language(session, 1);
  QString title;
  QString shown;
  when_modal([&](QWidget* window) {
    title = window->windowTitle();
    auto* edit = widget<QLineEdit>(window, 1036);
    ASSERT_NE(edit, nullptr);
    shown = edit->text();
    edit->selectAll();
    QTest::keyClicks(edit, "2.5e1");
    QTest::mouseClick(widget<QPushButton>(window, 1), Qt::LeftButton);
  });
  double value = 10.0;
  int status = 99;
  ask_value(session, 0, 126, 1, 1, value, status, 0);
  EXPECT_EQ(status, 0);
  EXPECT_DOUBLE_EQ(value, 25.0);
  EXPECT_EQ(title.toStdString(), get_message_utf8(session, 621));
  EXPECT_EQ(shown.toStdString(), "    10.00000    ");
}

// A name offered in the file chooser that names a file of the folder in other
// letters (files made on Windows mix them, the system opens them either way)
// is offered as the file is spelled on disk, so that Open takes it at once.
TEST(QtCommonDialogs, FileChooserOffersANameAsTheFileIsSpelledOnDisk) {
  namespace fs = std::filesystem;
  QtHost host;
  Session session(host);
  load_language(session, 1);
  const fs::path saved_cwd = fs::current_path();
  const fs::path folder =
      fs::temp_directory_path() / ("wyndra_qt_names_" + std::to_string(::getpid()));
  fs::create_directories(folder);
  std::ofstream(folder / "pipe1.PAY") << "x";
  fs::current_path(folder);
  QString offered;
  bool open_enabled = false;
  when_modal([&](QWidget* window) {
    auto* edit = window->findChild<QLineEdit*>("fileNameEdit");
    auto* buttons = window->findChild<QDialogButtonBox*>("buttonBox");
    ASSERT_TRUE(edit && buttons);
    QPushButton* open = buttons->button(QDialogButtonBox::Open);
    // The chooser looks at the folder's files as they come in.
    QElapsedTimer waited;
    waited.start();
    while (!open->isEnabled() && waited.elapsed() < 3000) testing::settle(20);
    offered = edit->text();
    open_enabled = open->isEnabled();
    if (open_enabled)
      QTest::mouseClick(open, Qt::LeftButton);
    else
      qobject_cast<QDialog*>(window)->reject();
  });
  std::string name = "PIPE1.PAY";
  int length = static_cast<int>(name.size());
  int status = 0;
  select_file(session, 6, 1, name, 30, length, ".PAY", 1, status);
  fs::current_path(saved_cwd);
  fs::remove_all(folder);
  EXPECT_EQ(offered, "pipe1.PAY");
  EXPECT_TRUE(open_enabled);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(name, "pipe1.PAY");
}

// The Formwiz sheet as the user types into it: a value shows without the
// blanks that pad it in the table, so typing at its end replaces the number;
// a field that does not read is reported by name and the sheet stays open
// until it does.
TEST(QtCommonDialogs, FormwizSheetFieldsShowUnpaddedAndAreCheckedByName) {
  QtHost host;
  Session session(host);
  load_language(session, 1);
  FormwizState& fw = session.designs.formwiz;
  formwiz_reset_fields(fw);
  int status = 0;
  formwiz_add_field(fw, 409, kFieldReal, 0, 1000, 0.0f, 0, status);   // "Cylinder Radius"
  formwiz_add_field(fw, 410, kFieldReal, 0, 1000, 60.0f, 0, status);  // "Clearance Radius"
  fw.formwiz_kind = 4;
  QString shown;
  QString report;
  bool stayed_open = false;
  when_modal([&](QWidget* window) {
    auto* radius = widget<QLineEdit>(window, formwiz_row_edit(1));
    auto* clearance = widget<QLineEdit>(window, formwiz_row_edit(2));
    auto* calculate = widget<QPushButton>(window, kSheetCalculate);
    ASSERT_TRUE(radius && clearance && calculate);
    shown = radius->text();
    // Click at the end of the value, erase the eight characters of
    // "0.000000" and type 50.
    QTest::mouseClick(radius, Qt::LeftButton, {},
                      QPoint(radius->width() - 4, radius->height() / 2));
    for (int i = 0; i < 8; ++i) QTest::keyClick(radius, Qt::Key_Backspace);
    QTest::keyClicks(radius, "50");
    clearance->selectAll();
    QTest::keyClicks(clearance, "7O");  // a letter O for a zero
    // The report comes as a box over the sheet.
    auto* poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, &report] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box || !box->isVisible()) return;
      poll->stop();
      poll->deleteLater();
      report = box->text();
      box->button(QMessageBox::Ok)->click();
    });
    poll->start();
    QTest::mouseClick(calculate, Qt::LeftButton);
    testing::settle();
    stayed_open = window->isVisible();
    if (!stayed_open) return;
    clearance->selectAll();
    QTest::keyClicks(clearance, "70");
    QTest::mouseClick(calculate, Qt::LeftButton);
  });
  EXPECT_EQ(run_formwiz_sheet(session), kSheetCalculate);
  EXPECT_EQ(shown, "0.000000");
  EXPECT_EQ(report, "Clearance Radius: \"7O\" is not a number");
  EXPECT_TRUE(stayed_open);
  EXPECT_EQ(fw.fields[0].value_text, formwiz_value_text("50.00000"));
  EXPECT_EQ(fw.fields[1].value_text, formwiz_value_text("70.00000"));
}

}  // namespace
}  // namespace wyndra::platform::qt
