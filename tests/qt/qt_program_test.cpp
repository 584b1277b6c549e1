#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <filesystem>
#include <stdexcept>
#include <utility>
#include <vector>

#include "base/question_dialog.h"
#include "platform/qt/qt_host.h"
#include "qt_test_support.h"
#include "qt_user_script.h"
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

// An exception from a dialog's own handler, raised inside Qt's event loop,
// ends that dialog and then the command, which the dispatcher reports; the
// program goes on and the same command runs again.
TEST(QtProgram, AnExceptionInADialogHandlerFailsItsCommandAndTheProgramGoesOn) {
  const fs::path folder = make_program_folder("dialog_failure");
  QtHost host;
  testing::ScriptedUser user(host);
  constexpr int kWebHelp = 604, kYesButton = 3, kNoButton = 2;
  QString shown;
  int asked_again = 0;
  user.menu(kWebHelp)
      .dialog(kChoiceDialog,
              [](DialogWindow& d) {
                d.model().on_command = [](Dialog&, int, int) {
                  throw std::length_error("vector too long");
                };
                testing::click(d, kYesButton);
              })
      .warning(shown)
      .menu(kWebHelp)
      .dialog(kChoiceDialog,
              [&](DialogWindow& d) {
                ++asked_again;
                testing::click(d, kNoButton);
              })
      .close_program();
  EXPECT_EQ(run_program(host, {(folder / "wyndra").string()}), 0);
  EXPECT_TRUE(user.faults().isEmpty()) << user.faults().join("\n").toStdString();
  EXPECT_TRUE(shown.startsWith("Command 604 (web_help) failed and was stopped (vector too long)"))
      << shown.toStdString();
  EXPECT_EQ(asked_again, 1);
  fs::remove_all(folder);
}

// The configuration viewer as the user meets it: nothing opens until a row
// is clicked, a click on a row (the selected one too) opens "Edit Value",
// and the columns have the widths the dialog gives, so names show whole.
TEST(QtProgram, ConfigurationViewerOpensTheEditorOnAClickAndShowsWholeNames) {
  const fs::path folder = make_program_folder("viewer");
  QtHost host;
  testing::ScriptedUser user(host);
  constexpr int kViewer = 117, kEditValue = 217, kNextPage = 1362, kScalarList = 1071;
  const std::vector<std::pair<int, std::vector<int>>> widths = {
      {1070, {120, 80, 120, 120, 120, 120, 120, 120}},
      {kScalarList, {200, 80, 200}},
      {1072, {180, 40, 1200}}};
  const auto click_first_scalar = [](DialogWindow& d) {
    auto* view = qobject_cast<QTreeWidget*>(d.control_widget(kScalarList));
    ASSERT_TRUE(view && view->isVisible() && view->topLevelItemCount() > 0);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->visualItemRect(view->topLevelItem(0)).center());
  };
  QStringList cut_names;
  int editors = 0;
  user.menu(4041)
      .dialog(kViewer,
              [&](DialogWindow& d) {
                const DialogUnits units(d.font());
                for (const auto& [id, columns] : widths) {
                  auto* view = qobject_cast<QTreeWidget*>(d.control_widget(id));
                  ASSERT_TRUE(view);
                  for (std::size_t c = 0; c < columns.size(); ++c)
                    EXPECT_EQ(view->header()->sectionSize(static_cast<int>(c)), units.x(columns[c]))
                        << "list " << id << " column " << c;
                }
                testing::click(d, kNextPage);
                auto* view = qobject_cast<QTreeWidget*>(d.control_widget(kScalarList));
                const QFontMetrics metrics(view->font());
                const int margins =
                    2 *
                    (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
                for (int row = 0; row < view->topLevelItemCount(); ++row) {
                  const QString name = view->topLevelItem(row)->text(0);
                  if (metrics.horizontalAdvance(name) + margins > view->header()->sectionSize(0))
                    cut_names << name;
                }
                click_first_scalar(d);
              })
      .dialog(kEditValue,
              [&](DialogWindow& d) {
                ++editors;
                testing::click(d, id_cancel);
              })
      .dialog(kViewer, click_first_scalar)  // the row is selected now
      .dialog(kEditValue,
              [&](DialogWindow& d) {
                ++editors;
                testing::click(d, id_cancel);
              })
      .dialog(kViewer, [](DialogWindow& d) { testing::click(d, id_cancel); })
      .close_program();
  EXPECT_EQ(run_program(host, {(folder / "wyndra").string()}), 0);
  EXPECT_TRUE(user.faults().isEmpty()) << user.faults().join("\n").toStdString();
  EXPECT_EQ(editors, 2);
  EXPECT_TRUE(cut_names.isEmpty()) << cut_names.join(", ").toStdString();
  fs::remove_all(folder);
}

}  // namespace
}  // namespace wyndra::platform::qt
