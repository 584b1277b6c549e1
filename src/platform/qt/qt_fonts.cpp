#include "platform/qt/qt_fonts.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QStringList>
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <string>

namespace wyndra::platform::qt {
namespace {

// Monospace families common on Linux desktops, tried after the system's
// fixed font; "monospace" is fontconfig's own choice.
constexpr std::array kMonospaceFamilies{"monospace",       "DejaVu Sans Mono", "Liberation Mono",
                                        "Noto Sans Mono",  "Nimbus Mono PS",   "Cousine",
                                        "Courier 10 Pitch"};

// Windows faces whose glyphs share one advance.
constexpr std::array kFixedPitchFaces{
    "courier new", "courier",  "lucida console",        "consolas",
    "fixedsys",    "terminal", "lucida sans typewriter"};

QFont sized(QFont font, int points) {
  font.setStyleHint(QFont::TypeWriter);
  if (points > 0) font.setPointSize(points);
  return font;
}

// The family that measures fixed, found once: the system's fixed font, the
// common monospace families, then any installed family.
QString monospace_family() {
  static const QString found = [] {
    const QFont system = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (has_equal_advances(system)) return system.family();
    for (const char* family : kMonospaceFamilies) {
      const QFont candidate = sized(QFont(QString::fromLatin1(family)), system.pointSize());
      if (has_equal_advances(candidate)) return candidate.family();
    }
    for (const QString& family : QFontDatabase::families()) {
      const QFont candidate = sized(QFont(family), system.pointSize());
      if (has_equal_advances(candidate)) return family;
    }
    return system.family();
  }();
  return found;
}

}  // namespace

bool has_equal_advances(const QFont& font) {
  const QFontMetricsF metrics(font);
  const qreal first = metrics.horizontalAdvance(QLatin1Char('M'));
  if (first <= 0) return false;
  for (const char c : std::string_view("iW.l0 _|m"))
    if (std::fabs(metrics.horizontalAdvance(QLatin1Char(c)) - first) > 0.01) return false;
  return true;
}

QFont fixed_pitch_font(int points) {
  const QFont system = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  QFont font = has_equal_advances(system) ? system : QFont(monospace_family());
  return sized(font, points > 0 ? points : system.pointSize());
}

bool is_fixed_pitch_face(std::string_view face) {
  std::string lower(face);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return std::find(kFixedPitchFaces.begin(), kFixedPitchFaces.end(), lower) !=
         kFixedPitchFaces.end();
}

QFont dialog_font(const DialogFont& font, const QFont& fallback) {
  if (!is_fixed_pitch_face(font.face)) return fallback;
  // The face itself where the system has it (or a metric twin of it).
  const QFont named = sized(QFont(QString::fromStdString(font.face)),
                            font.points > 0 ? font.points : fallback.pointSize());
  if (has_equal_advances(named)) return named;
  return fixed_pitch_font(font.points > 0 ? font.points : fallback.pointSize());
}

}  // namespace wyndra::platform::qt
