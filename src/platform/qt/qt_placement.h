#pragma once

#include <QRect>

class QWidget;

namespace wyndra::platform::qt {

// The rectangle moved and shrunk as little as needed to lie wholly on the
// available area (the screen less panels) of the screen it is mostly on.
QRect fitted_to_screen(const QRect& frame);

// Places a top-level window so that its outer frame (title bar and borders
// included) covers frame, fitted to the screen. The window manager tells the
// frame's size only once it has decorated the window; until then the frame
// is taken as the window itself, and the placement is made again as soon as
// the decoration is known.
void place_frame(QWidget& window, const QRect& frame);

// Moves a top-level window so that its outer frame's corner stands at corner,
// its size untouched. Before the window manager has decorated the window the
// frame is guessed to be like reference's (a framed window of the same
// program); once the real decoration is known the window is moved again,
// so that the corner a window is closed at is the corner it opens at.
void place_frame_corner(QWidget& window, const QPoint& corner, const QWidget* reference);

// The client size whose outer frame is frame: the window's own decoration
// once the window manager has framed it, else one like reference's.
QSize client_size_in_frame(const QWidget& window, const QSize& frame, const QWidget* reference);

}  // namespace wyndra::platform::qt
