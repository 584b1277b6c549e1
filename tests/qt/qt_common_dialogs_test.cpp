// The question box and the value prompt as the program shows them: the
// shell's dialog models, laid out by the Qt host, with catalogue captions.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "base/catalogue.h"
#include "base/common_dialog_state.h"
#include "base/question_dialog.h"
#include "base/session.h"
#include "base/value_dialog.h"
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

}  // namespace
}  // namespace wyndra::platform::qt
