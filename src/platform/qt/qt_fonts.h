#pragma once

#include <QFont>
#include <string_view>

#include "platform/dialog_model.h"

namespace wyndra::platform::qt {

// Whether the font gives every glyph the same advance, measured on glyphs of
// very different widths. Fonts are chosen by this measurement, not by the
// fixed-pitch flag, which some monospace families do not set.
bool has_equal_advances(const QFont& font);

// A font whose glyphs all have the same advance, at this size (points; 0 the
// system fixed font's size): the system's fixed font when it measures so,
// else the first monospace family installed that does.
QFont fixed_pitch_font(int points = 0);

// Whether a dialog template's font face is a fixed-pitch one ("Courier New").
bool is_fixed_pitch_face(std::string_view face);

// The font a dialog is shown in: a fixed-pitch face becomes a font of equal
// advances at the template's size; any other face keeps the host's dialog
// font (fallback).
QFont dialog_font(const DialogFont& font, const QFont& fallback);

}  // namespace wyndra::platform::qt
