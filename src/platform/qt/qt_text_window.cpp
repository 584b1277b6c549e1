#include "platform/qt/qt_text_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPalette>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "platform/qt/qt_fonts.h"

namespace wyndra::platform::qt {
namespace {

// The text window lives as long as the program: its close box does nothing.
class TextView : public QPlainTextEdit {
 public:
  TextView() = default;

 protected:
  void closeEvent(QCloseEvent* event) override { event->ignore(); }
};

// Repaints at most this often while a command writes.
constexpr qint64 repaint_interval_ms = 25;

}  // namespace

// Made at once (hidden) so the system can place it before its first line.
QtTextWindow::QtTextWindow() {
  ensure_created();
}

QtTextWindow::~QtTextWindow() {
  delete edit_.data();
}

void QtTextWindow::ensure_created() {
  if (edit_) return;
  auto* view = new TextView;
  view->setWindowTitle(QString::fromLatin1(title));
  view->setReadOnly(true);
  view->setUndoRedoEnabled(false);
  view->setLineWrapMode(QPlainTextEdit::NoWrap);
  view->setMaximumBlockCount(max_lines + 1);  // the last block is the partial line
  view->setFont(fixed_pitch_font());
  view->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  QPalette palette = view->palette();
  for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    palette.setColor(group, QPalette::Base, QColor(192, 192, 192));
    palette.setColor(group, QPalette::Text, QColor(0, 0, 255));
  }
  view->setPalette(palette);
  view->resize(720, 360);
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    view->move(area.right() - 720 - 20, area.bottom() - 360 - 60);
  }
  edit_ = view;
  since_repaint_.start();
}

void QtTextWindow::show_window() {
  ensure_created();
  if (!edit_->isVisible()) edit_->show();
}

bool QtTextWindow::append(const QString& text) {
  ensure_created();
  if (!edit_) return false;
  if (!edit_->isVisible()) edit_->show();
  QString clean;
  clean.reserve(text.size());
  for (QChar c : text)
    if (c != QChar(u'\r') && c != QChar(u'\0')) clean += c;
  if (!clean.isEmpty()) {
    QTextCursor cursor(edit_->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(clean);  // each LF starts a new block
    QScrollBar* bar = edit_->verticalScrollBar();
    bar->setValue(bar->maximum());
  }
  // Let the window paint, without taking user input, so a long command shows
  // its commentary as it goes.
  if (since_repaint_.elapsed() >= repaint_interval_ms) {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    since_repaint_.restart();
  }
  return true;
}

bool QtTextWindow::write_bytes(std::string_view bytes) {
  return append(QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

bool QtTextWindow::write_units(std::u16string_view units) {
  return append(
      QString(reinterpret_cast<const QChar*>(units.data()), static_cast<qsizetype>(units.size())));
}

QStringList QtTextWindow::lines() const {
  QStringList out;
  if (!edit_) return out;
  for (QTextBlock b = edit_->document()->begin(); b.isValid(); b = b.next()) out << b.text();
  if (!out.isEmpty() && out.back().isEmpty()) out.pop_back();
  return out;
}

}  // namespace wyndra::platform::qt
