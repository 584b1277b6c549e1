// The control file and increments editors, the MCL converter and the NC
// transfer in the real program under Qt, driven from the menu bar.
// With WYNDRA_SCREENSHOTS set to a folder, the windows are saved there.
#include <gtest/gtest.h>

#include <QLabel>
#include <QListWidget>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "../post/post_run_fixture.h"
#include "platform/qt/qt_host.h"
#include "qt_test_support.h"
#include "qt_user_script.h"
#include "shell/startup.h"

namespace wyndra::platform::qt {
namespace {

namespace fs = std::filesystem;
using testing::click;
using testing::ScriptedUser;
using testing::type_into;

// Runs the program against a scripted user and checks what its windows show and what it writes to
// disk. A test queues menu choices, dialog answers and file choices on a ScriptedUser, then calls
// QtEditors::run, which starts the program and returns when it has ended. The lambdas run while
// their dialogs are open, so text needed afterwards is copied into locals of the test. Input and
// output files live in a work folder made for each test.
constexpr int kTransfer = 401;
constexpr int kCombinePrograms = 402;
constexpr int kIncrements = 403;
constexpr int kSelectMachine = 404;
constexpr int kConvertMcl = 513;
// Combine Programs and the increments editor both open this dialog number, so the tests tell them
// apart by window title.
constexpr int kEditorDialog = 123;
constexpr int kIncrementDialog = 140;
constexpr int kQuestionDialog = 109;
constexpr int kQuestionText = 1007;
constexpr int kYes = 3;
constexpr int kNo = 2;
constexpr int kAdd = 1061;
constexpr int kList = 1070;
constexpr int kHeading1 = 1071;

// Does nothing when the variable is unset. The folder must already exist, since saving does not
// create it, and a failed save goes unreported.
void screenshot(QWidget& window, const std::string& name) {
  const char* folder = std::getenv("WYNDRA_SCREENSHOTS");
  if (folder == nullptr) return;
  testing::wait_shown(window);
  window.grab().save(QString::fromStdString(std::string(folder) + "/" + name + ".png"));
}

// Clicks once the answering step has returned, so that the window the
// click opens is answered by the next step.
void click_later(DialogWindow& d, int id) {
  // A zero timer fires only when control is back in the event loop. With the dialog as context
  // object, Qt drops the call if the dialog is destroyed first, so the captured reference is not
  // used after its end. The id is captured by value because this function has returned by then.
  QTimer::singleShot(0, &d, [&d, id] { click(d, id); });
}
// Sends the cancel command to the dialog's model instead of clicking a button, and waits for the
// event loop for the same reason as click_later.
void escape_later(DialogWindow& d) {
  QTimer::singleShot(0, &d, [&d] { d.model().command(id_cancel, notify::clicked); });
}

class QtEditors : public ::testing::Test {
 protected:
  // Saves the current folder before the program can change it. The process id in the work folder's
  // name keeps parallel runs apart, and remove_all clears leftovers of an earlier process that had
  // the same id.
  QtEditors() : saved_cwd_(fs::current_path()) {
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    program_ = testing::make_program_folder("editors_" + name);
    work_ = fs::temp_directory_path() / ("wyndra_qt_ed_" + name + "_" + std::to_string(::getpid()));
    fs::remove_all(work_);
    fs::create_directories(work_);
  }
  // Leaves the test's folders before deleting them. The error_code overloads report failure
  // without throwing, which matters because an exception leaving a destructor ends the process.
  ~QtEditors() override {
    std::error_code ec;
    fs::current_path(saved_cwd_, ec);
    fs::remove_all(work_, ec);
    fs::remove_all(program_, ec);
  }
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // program reads it.
  void write(const std::string& name, const std::string& text) const {
    std::ofstream(work_ / name, std::ios::binary) << text;
  }
  // Works on a copy, so output written beside the input stays out of the test data. copy_file
  // throws if the name is already taken.
  void copy(const std::string& fixture, const std::string& name) const {
    fs::copy_file(fs::path(WYNDRA_TEST_DATA_DIR) / fixture, work_ / name);
  }
  std::string in_work(const std::string& name) const { return (work_ / name).string(); }
  // A file that cannot be opened reads as an empty string.
  std::string read(const std::string& name) const {
    std::ifstream in(work_ / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // Call it once, after all other steps are queued: it adds the closing of the program as the last
  // one. An exit code of 0 is not enough to pass, as the script must also have recorded no faults.
  void run(ScriptedUser& user) {
    user.close_program();
    EXPECT_EQ(run_program(host, {(program_ / "wyndra").string()}), 0);
    EXPECT_TRUE(user.faults().isEmpty()) << user.faults().join("\n").toStdString();
  }

  QtHost host;
  fs::path program_;
  fs::path work_;

 private:
  fs::path saved_cwd_;
};

// Lines of numbers under their headings: one fixed-pitch font, nothing cut.
void expect_columns_readable(DialogWindow& d) {
  auto* list = testing::control<QListWidget>(d, kList);
  auto* heading = testing::control<QLabel>(d, kHeading1);
  // A failed ASSERT returns from this helper only, so the calling lambda still goes on to close
  // its dialog.
  ASSERT_TRUE(list && heading);
  EXPECT_TRUE(testing::equal_advances(list->font()));
  EXPECT_TRUE(testing::equal_advances(heading->font()));
  // One font for both means that the metrics below measure the heading and the items alike.
  EXPECT_EQ(list->font(), heading->font());
  const QFontMetrics metrics(list->font());
  EXPECT_LE(metrics.horizontalAdvance(heading->text()), heading->width());
  // Compares with the viewport because the list's own width also counts its frame and any scroll
  // bar.
  for (int i = 0; i < list->count(); ++i)
    EXPECT_LE(metrics.horizontalAdvance(list->item(i)->text()), list->viewport()->width())
        << list->item(i)->text().toStdString();
}

// The headings of dialog 123 stand whole over the list, in its font.
TEST_F(QtEditors, CombineProgramsShowsItsHeadingsOverTheList) {
  ScriptedUser user(host);
  user.menu(kCombinePrograms).dialog(kEditorDialog, [](DialogWindow& d) {
    EXPECT_EQ(d.windowTitle(), "Combine Programs");
    expect_columns_readable(d);
    EXPECT_FALSE(testing::control<QWidget>(d, 1062)->isEnabled());  // Join Path
    screenshot(d, "combine_programs");
    escape_later(d);
  });
  run(user);
}

TEST_F(QtEditors, IncrementsEditorTakesATypedMove) {
  QStringList shown;
  ScriptedUser user(host);
  user.menu(kIncrements)
      .dialog(kEditorDialog,
              [](DialogWindow& d) {
                EXPECT_EQ(d.windowTitle(), "Increments - manual input NC");
                // Add opens the increment dialog, which the next step answers, so the click must
                // wait until this step has returned.
                click_later(d, kAdd);
              })
      .dialog(kIncrementDialog,
              [](DialogWindow& d) {
                EXPECT_EQ(d.windowTitle(), "INCREMENT EDIT");
                type_into(d, 1094, "1234.567");
                type_into(d, 1095, "90");
                type_into(d, 1096, "-12.5");
                screenshot(d, "increment_edit");
                click(d, id_ok);
              })
      .dialog(kEditorDialog, [&](DialogWindow& d) {
        testing::wait_shown(d);
        auto* list = testing::control<QListWidget>(d, kList);
        // Copies the rows out, since the dialog is gone by the time run returns and they are
        // compared.
        for (int i = 0; list && i < list->count(); ++i) shown << list->item(i)->text();
        expect_columns_readable(d);
        screenshot(d, "increments_editor");
        escape_later(d);
      });
  run(user);
  // Exactly one row is expected. Values take ten columns with two decimals, so 1234.567 appears as
  // 1234.57 and 90 as 90.00, and the four values not typed appear as 0.00.
  EXPECT_EQ(
      shown,
      QStringList{"   1   1234.57     90.00    -12.50      0.00      0.00      0.00      0.00"});
}

TEST_F(QtEditors, MclConverterWritesThePartProgram) {
  copy("post/mcl/helix1.mcl", "helix1.mcl");
  ScriptedUser user(host);
  // The answers follow the order in which the windows appear: two questions, the file to convert,
  // then a second file choice that is cancelled.
  user.menu(kConvertMcl)
      .dialog(kQuestionDialog, [](DialogWindow& d) { click(d, kNo); })
      .dialog(kQuestionDialog, [](DialogWindow& d) { click(d, kNo); })
      .choose_file(in_work("helix1.mcl"))
      .cancel_file();
  run(user);
  std::ifstream golden(fs::path(WYNDRA_TEST_DATA_DIR) / "post/mcl/helix1.MPF", std::ios::binary);
  EXPECT_EQ(read("helix1.MPF"), std::string(std::istreambuf_iterator<char>(golden), {}));
}

// A machine whose transfer program is /bin/true: the question shows it, Yes
// runs it for real.
TEST_F(QtEditors, TransferAsksBeforeStartingTheConfiguredProgram) {
  write("DNC.SM", wyndra::testing::gcode_machine("$NC-TRANSFER-MODE=2\n$NC-TRANSFER-PRG=/bin/true\n"
                                                 "$NC-TRANSFER-CMD-LN=--port \"/dev/tty S0\"\n"));
  QString question;
  ScriptedUser user(host);
  // The machine is selected before the transfer because its file holds the transfer settings.
  user.menu(kSelectMachine)
      .choose_file(in_work("DNC.SM"))
      .menu(kTransfer)
      .dialog(kQuestionDialog, [&](DialogWindow& d) {
        question = testing::control<QLabel>(d, kQuestionText)->text();
        screenshot(d, "transfer_question");
        click(d, kYes);
      });
  run(user);
  // The question joins the program and its command line with a space and keeps the quotes around
  // the argument that contains a blank.
  EXPECT_EQ(question, "Run /bin/true --port \"/dev/tty S0\" ?");
}

}  // namespace
}  // namespace wyndra::platform::qt
