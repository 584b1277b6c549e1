#pragma once

// What the Qt tests of dialogs check of a dialog on screen, and the
// screenshots they leave in the folder WYNDRA_SCREENSHOTS names.
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/qt/qt_host.h"
#include "qt_test_support.h"

namespace wyndra::platform::qt {

inline void screenshot(QWidget& window, const std::string& name) {
  const char* folder = std::getenv("WYNDRA_SCREENSHOTS");
  if (folder == nullptr) return;
  testing::wait_shown(window);
  window.grab().save(QString::fromStdString(std::string(folder) + "/" + name + ".png"));
}

// Every visible control (more than at_least of them) inside the window,
// none over another, every label shown whole.
inline void expect_laid_out(DialogWindow& d, std::size_t at_least = 20) {
  testing::wait_shown(d);
  // The controls stand side by side in one widget of the window.
  QWidget* first = d.control_widget(d.model().controls().back().id);
  ASSERT_NE(first, nullptr);
  std::vector<QWidget*> shown;
  for (QWidget* w :
       first->parentWidget()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
    if (w->isVisible()) shown.push_back(w);
  ASSERT_GT(shown.size(), at_least);
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const QRect r = shown[i]->geometry();
    EXPECT_TRUE(first->parentWidget()->rect().contains(r)) << r.x() << "," << r.y();
    for (std::size_t j = i + 1; j < shown.size(); ++j) {
      // A group box frames the controls that stand within it.
      const auto framed = [](QWidget* box, QWidget* inner) {
        return qobject_cast<QGroupBox*>(box) != nullptr &&
               box->geometry().contains(inner->geometry());
      };
      if (framed(shown[i], shown[j]) || framed(shown[j], shown[i])) continue;
      EXPECT_FALSE(r.intersects(shown[j]->geometry()))
          << shown[i]->metaObject()->className() << " at " << r.x() << "," << r.y() << " and "
          << shown[j]->metaObject()->className() << " at " << shown[j]->geometry().x() << ","
          << shown[j]->geometry().y();
    }
    if (auto* label = qobject_cast<QLabel*>(shown[i])) {
      const int needed =
          label->wordWrap() ? label->heightForWidth(label->width()) : label->fontMetrics().height();
      EXPECT_LE(needed, label->height()) << label->text().toStdString();
      if (!label->wordWrap()) {
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width())
            << label->text().toStdString();
      }
    }
  }
}

}  // namespace wyndra::platform::qt
