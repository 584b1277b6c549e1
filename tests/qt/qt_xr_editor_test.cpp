// The X,R editor in the real program: New Mandrel and Mandrel Edit chosen
// from the menu bar, rows typed into the record dialog, and the profile view
// in the main window beside the editor, showing what was typed.
#include <gtest/gtest.h>

#include <QImage>
#include <QListWidget>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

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

constexpr int kNewMandrel = 101;
constexpr int kMandrelEdit = 102;
constexpr int kEditor = 103;
constexpr int kRecord = 105;
constexpr int kAdd = 4;
constexpr int kList = 1055;
constexpr int kX = 1022;
constexpr int kR = 1024;

ScriptedUser::DialogAnswer type_row(QString x, QString r) {
  return [x, r](DialogWindow& d) {
    type_into(d, kX, x);
    type_into(d, kR, r);
    click(d, id_ok);
  };
}

// Whether the pixels half way along the drawing's lines of a colour show it.
int lines_shown(const QImage& image, const std::vector<CanvasItem>& items, Colour colour) {
  int shown = 0;
  for (const CanvasItem& item : items) {
    if (item.kind != CanvasItem::Kind::polyline || item.pen != colour) continue;
    const Point a = item.points.front();
    const Point b = item.points.back();
    if (std::abs(a.x - b.x) + std::abs(a.y - b.y) < 6) continue;
    // A one-pixel line passes the middle of its ends or a pixel beside it.
    const QColor wanted(colour & 0xff, (colour >> 8) & 0xff, (colour >> 16) & 0xff);
    bool seen = false;
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy)
        seen = seen || image.pixelColor((a.x + b.x) / 2 + dx, (a.y + b.y) / 2 + dy) == wanted;
    EXPECT_TRUE(seen) << "no " << wanted.name().toStdString() << " between " << a.x << "," << a.y
                      << " and " << b.x << "," << b.y;
    ++shown;
  }
  return shown;
}

class QtXrEditor : public ::testing::Test {
 protected:
  QtXrEditor() : saved_cwd_(fs::current_path()) {
    program_ = testing::make_program_folder("xr_editor");
    work_ = fs::temp_directory_path() / ("wyndra_qt_xr_" + std::to_string(::getpid()));
    fs::remove_all(work_);
    fs::create_directories(work_);
  }
  ~QtXrEditor() override {
    std::error_code ec;
    fs::current_path(saved_cwd_, ec);
    fs::remove_all(work_, ec);
    fs::remove_all(program_, ec);
  }
  std::string in_work(const std::string& name) const { return (work_ / name).string(); }
  std::string read(const std::string& name) const {
    std::ifstream in(work_ / name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  QtHost host;
  fs::path program_;
  fs::path work_;

 private:
  fs::path saved_cwd_;
};

TEST_F(QtXrEditor, NewMandrelIsDrawnBesideTheEditorAndEditedAgain) {
  ScriptedUser user(host);
  QString envelope_warning;
  QRect editor_frame, main_frame;
  QImage view;
  std::vector<CanvasItem> items;
  bool fixed_pitch = false;
  int rows_listed = 0;
  std::string first_save;
  QString offered;

  user.menu(kNewMandrel)
      .dialog_opening(kEditor,
                      [&](DialogWindow& d) {
                        for (int row = 0; row < 3; ++row) click(d, kAdd);
                        // The first OK makes up the envelope and keeps the
                        // editor open.
                        click(d, id_ok);
                        testing::settle();
                        editor_frame = d.frameGeometry();
                        main_frame = host.qt_main_window().frame()->frameGeometry();
                        view = host.qt_main_window().view()->grab().toImage();
                        items = host.main_window().canvas().items();
                        auto* list = testing::control<QListWidget>(d, kList);
                        fixed_pitch = testing::equal_advances(list->font());
                        rows_listed = list->count();
                        click(d, id_ok);
                      })
      .dialog(kRecord, type_row("0", "40"))
      .dialog(kRecord, type_row("100", "60"))
      .dialog(kRecord, type_row("200", "40"))
      .warning(envelope_warning)
      .choose_file(in_work("vessel.mnd"));
  // Mandrel Edit: the file picked, row 2 given a new R.
  user.menu(kMandrelEdit)
      .choose_file(in_work("vessel.mnd"))
      .dialog_opening(kEditor,
                      [&](DialogWindow& d) {
                        first_save = read("vessel.mnd");
                        auto* list = testing::control<QListWidget>(d, kList);
                        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                                          list->visualItemRect(list->item(1)).center());
                        testing::let_events_run();
                        click(d, id_ok);
                      })
      .dialog(kRecord,
              [](DialogWindow& d) {
                type_into(d, kR, "55");
                click(d, id_ok);
              })
      .accept_offered_file(offered)
      .close_program();
  EXPECT_EQ(run_program(host, {(program_ / "wyndra").string()}), 0);
  EXPECT_TRUE(user.faults().isEmpty()) << user.faults().join("\n").toStdString();

  EXPECT_EQ(envelope_warning, "No envelope data WYNDRA will create a default envelope");
  EXPECT_EQ(rows_listed, 3);
  EXPECT_TRUE(fixed_pitch) << "the rows' columns do not line up";
  EXPECT_FALSE(editor_frame.intersects(main_frame))
      << "the editor hides the profile view: editor at " << editor_frame.x() << ","
      << editor_frame.y() << " " << editor_frame.width() << "x" << editor_frame.height()
      << ", main window at " << main_frame.x() << "," << main_frame.y() << " " << main_frame.width()
      << "x" << main_frame.height();
  // The profile in red and the envelope in blue, mirrored below the axis.
  EXPECT_GE(lines_shown(view, items, rgb(255, 0, 0)), 4);
  EXPECT_GE(lines_shown(view, items, rgb(0, 0, 255)), 6);
  // Saved as typed in, then edited and saved again under the name offered.
  EXPECT_NE(first_save.find("    100.0000        60.00000"), std::string::npos) << first_save;
  EXPECT_EQ(offered, "vessel.mnd");
  EXPECT_NE(read("vessel.mnd").find("    100.0000        55.00000"), std::string::npos)
      << read("vessel.mnd");
}

}  // namespace
}  // namespace wyndra::platform::qt
