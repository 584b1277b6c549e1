// The "Vessel with endcaps" dialog in the real program under Qt, opened
// from its menu command: every control on screen, none over another but
// inside its group box, every label whole. With WYNDRA_SCREENSHOTS set to a
// folder, the dialog is saved there.
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QTimer>
#include <cstdlib>
#include <filesystem>

#include "designs/axisymmetric/endcap/vessel_endcap_dialog.h"
#include "platform/qt/qt_host.h"
#include "qt_test_support.h"
#include "qt_user_script.h"
#include "shell/startup.h"

namespace wyndra::platform::qt {
namespace {

namespace fs = std::filesystem;
using testing::click;
using testing::ScriptedUser;

constexpr int kVesselMenu = 301;

void expect_laid_out(DialogWindow& d) {
  testing::wait_shown(d);
  QWidget* first = d.control_widget(vessel_id::exit);
  ASSERT_NE(first, nullptr);
  QWidget* page = first->parentWidget();
  std::vector<QWidget*> shown;
  std::vector<QWidget*> groups;
  for (QWidget* w : page->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (!w->isVisible()) continue;
    (qobject_cast<QGroupBox*>(w) ? groups : shown).push_back(w);
  }
  ASSERT_GT(shown.size(), 40u);
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const QRect r = shown[i]->geometry();
    EXPECT_TRUE(page->rect().contains(r)) << r.x() << "," << r.y();
    for (std::size_t j = i + 1; j < shown.size(); ++j)
      EXPECT_FALSE(r.intersects(shown[j]->geometry()))
          << shown[i]->metaObject()->className() << " at " << r.x() << "," << r.y() << " and "
          << shown[j]->metaObject()->className() << " at " << shown[j]->geometry().x() << ","
          << shown[j]->geometry().y();
    // A control that reaches into a group box lies wholly inside it.
    for (QWidget* g : groups)
      if (g->geometry().intersects(r)) {
        EXPECT_TRUE(g->geometry().contains(r)) << r.x() << "," << r.y();
      }
    if (auto* label = qobject_cast<QLabel*>(shown[i])) {
      EXPECT_LE(label->fontMetrics().height(), label->height()) << label->text().toStdString();
      EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width())
          << label->text().toStdString();
    }
  }
}

TEST(QtVessel, DialogShowsItsThreeGroupsAndButtons) {
  const fs::path saved = fs::current_path();
  const fs::path program = testing::make_program_folder("vessel_dialog");
  QtHost host;
  ScriptedUser user(host);
  user.menu(kVesselMenu).dialog(kVesselDialog, [](DialogWindow& d) {
    EXPECT_EQ(d.windowTitle(), "Vessel with endcaps");
    click(d, vessel_id::two_axis);
    expect_laid_out(d);
    if (const char* folder = std::getenv("WYNDRA_SCREENSHOTS")) {
      testing::wait_shown(d);
      d.grab().save(QString::fromStdString(std::string(folder) + "/vessel_endcaps.png"));
    }
    click(d, vessel_id::exit);
  });
  user.close_program();
  EXPECT_EQ(run_program(host, {(program / "wyndra").string()}), 0);
  EXPECT_TRUE(user.faults().isEmpty()) << user.faults().join("\n").toStdString();
  std::error_code ec;
  fs::current_path(saved, ec);
  fs::remove_all(program, ec);
}

}  // namespace
}  // namespace wyndra::platform::qt
