// Dialog 139 "Thickness  Options" in the Qt host: laid out whole, its boxes
// followed, a bad value refused by name, Escape with it leaving.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <string>

#include "analysis/thickness/thickness_build_up.h"
#include "analysis/thickness/thickness_dialog.h"
#include "base/session.h"
#include "platform/qt/qt_host.h"
#include "qt_test_support.h"
#include "qt_user_script.h"

namespace wyndra::platform::qt {
namespace {

using testing::click;
using testing::type_into;
using testing::when_modal;

// Every control lies inside the window and shows its whole caption.
void expect_laid_out(DialogWindow& d) {
  const QRect inside = d.rect();
  for (QWidget* w : d.findChildren<QWidget*>()) {
    // Hidden controls are passed over, since only what the user can see has to fit.
    if (!w->isVisible() || w->parentWidget() == nullptr) continue;
    // A nested control's own position is relative to its parent, so its corner is mapped into the
    // dialog's coordinates before it is compared with the dialog's rectangle.
    const QRect where(w->mapTo(&d, QPoint(0, 0)), w->size());
    if (qobject_cast<QLineEdit*>(w) || qobject_cast<QPushButton*>(w) || qobject_cast<QLabel*>(w) ||
        qobject_cast<QCheckBox*>(w)) {
      EXPECT_TRUE(inside.contains(where))
          << "a control at (" << where.x() << "," << where.y() << ") lies outside";
    }
    if (auto* label = qobject_cast<QLabel*>(w); label && !label->text().isEmpty()) {
      EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width())
          << label->text().toStdString();
    }
    // The tick square and its gap take room beside the caption, so the size hint is compared here
    // and not the text's advance alone.
    if (auto* box = qobject_cast<QCheckBox*>(w)) {
      EXPECT_LE(box->sizeHint().width(), box->width()) << box->text().toStdString();
    }
    if (auto* button = qobject_cast<QPushButton*>(w)) {
      EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text()), button->width())
          << button->text().toStdString();
    }
  }
}

TEST(QtThickness, OptionsDialogShowsItsFieldsAndLetsEscapeLeave) {
  QtHost host;
  Session session{host};
  int status = 0;
  set_thickness_material_defaults(session, 1, status);
  // Stays false if no modal window turns up or it is not a DialogWindow, so the checks in the
  // action cannot be skipped unnoticed.
  bool seen = false;
  std::string refusal;
  // Set up before the dialog is run, because that call blocks in its own event loop and the action
  // can only run from inside it.
  when_modal([&](QWidget* w) {
    auto* d = qobject_cast<DialogWindow*>(w);
    ASSERT_NE(d, nullptr);
    seen = true;
    EXPECT_EQ(d->windowTitle(), "Thickness  Options");
    expect_laid_out(*d);
    auto* band_width = qobject_cast<QLineEdit*>(d->control_widget(kThkBandWidth));
    auto* ply = qobject_cast<QLineEdit*>(d->control_widget(kThkPlyThickness));
    auto* update = qobject_cast<QCheckBox*>(d->control_widget(kThkUpdateMandrel));
    // A failed ASSERT leaves only this lambda; the dialog stays open until the watchdog in
    // when_modal ends it with -99.
    ASSERT_TRUE(band_width && ply && update);
    EXPECT_EQ(band_width->text(), "5.000");
    EXPECT_EQ(ply->text(), "0.4755");
    EXPECT_FALSE(update->isEnabled());
    EXPECT_FALSE(ply->isEnabled());
    click(*d, kThkWriteThk);
    EXPECT_TRUE(update->isEnabled());
    EXPECT_TRUE(ply->isEnabled());
    if (const char* folder = std::getenv("WYNDRA_QT_SHOTS")) {
      testing::wait_shown(*d);
      d->grab().save(QString::fromStdString(
          (std::filesystem::path(folder) / "thickness_options.png").string()));
    }
    // A clearance of 0 does not check: OK says so in a box over the window
    // and keeps it, Escape leaves.
    type_into(*d, kThkClearance, "0");
    // The poll has to be running before OK is clicked, as the box holds up the click until it is
    // answered. While the options dialog itself is the active modal window the cast gives null and
    // polling goes on.
    auto* poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, &refusal] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box || !box->isVisible()) return;
      poll->stop();
      // Deleted later because this code runs inside the timer's own signal.
      poll->deleteLater();
      refusal = box->text().toStdString();
      box->button(QMessageBox::Ok)->click();
    });
    poll->start();
    click(*d, id_ok);
    // Lets events already queued by OK run first, so a dialog on its way out would be caught by
    // the next check.
    testing::settle();
    EXPECT_TRUE(d->isVisible());
    QTest::keyClick(d, Qt::Key_Escape);
  });
  EXPECT_FALSE(run_thickness_options_dialog(session));
  EXPECT_TRUE(seen);
  EXPECT_EQ(refusal, "Payout Clearance 0: must be above 0");
  // The 0 typed before Escape has not reached the session.
  EXPECT_EQ(session.payout.build_up.clearance, 50.0f);
}

}  // namespace
}  // namespace wyndra::platform::qt
