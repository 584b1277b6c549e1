#pragma once

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPointer>
#include <QString>

#include "platform/text_window.h"

namespace wyndra::platform::qt {

// The text window: a top-level read-only plain text view, blue monospace text
// on light grey, keeping the last max_lines lines. Writes carry CR LF line
// ends: CR is dropped, LF ends the line, NUL units are dropped. The window is
// repainted while a long command writes, so its commentary shows as it goes.
class QtTextWindow : public TextWindow {
 public:
  static constexpr int max_lines = 2000;
  static constexpr const char* title = "Wyndra Text Window";

  QtTextWindow();
  ~QtTextWindow() override;
  QtTextWindow(const QtTextWindow&) = delete;
  QtTextWindow& operator=(const QtTextWindow&) = delete;

  bool write_bytes(std::string_view bytes) override;
  bool write_units(std::u16string_view units) override;

  // Shows the window; writing shows it too.
  void show_window();
  QPlainTextEdit* widget() const { return edit_; }
  // Every line held, the last one possibly partial.
  QStringList lines() const;

 private:
  void ensure_created();
  bool append(const QString& text);

  QPointer<QPlainTextEdit> edit_;
  QElapsedTimer since_repaint_;
};

}  // namespace wyndra::platform::qt
