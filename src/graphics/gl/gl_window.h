#pragma once

#include <string>
#include <string_view>

namespace wyndra {

struct Session;

// The title the scene build gives the 3D window.
inline constexpr std::string_view kGlWindowTitle =
    "Wyndra Advanced Graphic Window - key H for Help";
// First display list of the caption font: lists 1000..1254 hold characters
// 0..254.
inline constexpr unsigned kCaptionFontBase = 1000;
inline constexpr int kCaptionFontGlyphs = 255;

// Creates and shows the 3D window with its client area at (x, y), width x
// height: a fresh context, the caption font lists and an empty display-list
// registry. On failure a message box says why and the window stays closed.
void CREATEOPENGLWINDOW(Session& session, std::string_view title, int x, int y, int width,
                        int height);

// Whether the 3D window is open (gl_window not 0).
bool gl_window_open(const Session& session);

// Makes the 3D window's context current; false when there is no window.
bool gl_make_current(Session& session);

// The orthographic projection from the window size, the scene sphere and the
// pending pan and zoom; loads it and returns to the model-view matrix.
void gl_projection_setup(Session& session);

// While a display list is built: the model-view matrix saved and set to the
// identity, and the user's view, which it holds, given back at the end of
// the scope. Only with the 3D window's context current.
class KeptView {
 public:
  KeptView();
  ~KeptView();
  KeptView(const KeptView&) = delete;
  KeptView& operator=(const KeptView&) = delete;
};

// Drains the OpenGL error queue, logging each error with the tag.
void check_gl_error(Session& session, std::string_view tag);

// Asks for the 3D window to be painted from the host's event loop (nothing
// without a window).
void gl_post_paint(Session& session);

}  // namespace wyndra
