#include <GL/gl.h>
#include <GL/osmesa.h>

#include <utility>

#include "platform/fake/fake_host.h"
#include "platform/renderer_memory.h"

namespace wyndra::platform::fake {

struct FakeGlWindow::Context {
  OSMesaContext context = nullptr;
  std::vector<std::uint8_t> buffer;
  KeptGlContext* kept = nullptr;  // the context is this one's, not the window's
};

namespace {

// A kept context keeps one level of GL's defaults below everything a window
// pushes, to go back to them when the window closes.
void save_defaults() {
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
}

// Back to a fresh context as the next window meets it: its display lists
// gone, GL's defaults restored and the matrices identities.
void restore_defaults() {
  // A list left open would take every call below into it instead of
  // running it.
  GLint compiling = 0;
  glGetIntegerv(GL_LIST_INDEX, &compiling);
  if (compiling != 0) glEndList();
  // Mesa gives list names past the highest it has given, freed or not, so
  // every list of the windows before lies below the next name.
  const GLuint past = glGenLists(1);
  if (past != 0) glDeleteLists(1, static_cast<GLsizei>(past));
  GLint depth = 0;
  glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &depth);
  for (; depth > 0; --depth) glPopAttrib();
  glGetIntegerv(GL_CLIENT_ATTRIB_STACK_DEPTH, &depth);
  for (; depth > 0; --depth) glPopClientAttrib();
  for (const auto& [mode, depth_query] : {std::pair{GL_MODELVIEW, GL_MODELVIEW_STACK_DEPTH},
                                          std::pair{GL_PROJECTION, GL_PROJECTION_STACK_DEPTH},
                                          std::pair{GL_TEXTURE, GL_TEXTURE_STACK_DEPTH}}) {
    glMatrixMode(mode);
    glGetIntegerv(depth_query, &depth);
    for (; depth > 1; --depth) glPopMatrix();
    glLoadIdentity();
  }
  glMatrixMode(GL_MODELVIEW);
  save_defaults();
  while (glGetError() != GL_NO_ERROR) {
  }
}

}  // namespace

KeptGlContext::~KeptGlContext() {
  if (context_) OSMesaDestroyContext(static_cast<OSMesaContext>(context_));
}

FakeGlWindow::FakeGlWindow() = default;

FakeGlWindow::~FakeGlWindow() {
  close();
}

bool FakeGlWindow::open(const std::string& window_title, const Rect& placement) {
  close();
  title = window_title;
  this->placement = placement;
  scheduled_delay.reset();
  size_ = {placement.width() > 0 ? placement.width() : 640,
           placement.height() > 0 ? placement.height() : 480};
  if (render_size && render_size->width > 0 && render_size->height > 0) size_ = *render_size;
  auto ctx = std::make_unique<Context>();
  const bool fresh = !kept_context || !kept_context->context_;
  ctx->context = fresh ? OSMesaCreateContextExt(OSMESA_RGBA, 24, 0, 0, nullptr)
                       : static_cast<OSMesaContext>(kept_context->context_);
  if (!ctx->context) return false;
  if (kept_context) {
    kept_context->context_ = ctx->context;
    ctx->kept = kept_context;
  }
  ctx->buffer.assign(static_cast<std::size_t>(size_.width) * size_.height * 4, 0);
  context_ = std::move(ctx);
  if (!make_current()) {
    close();
    return false;
  }
  if (kept_context && fresh) save_defaults();
  if (on_resize) on_resize(size_.width, size_.height);
  return true;
}

bool FakeGlWindow::is_open() const {
  return context_ != nullptr;
}

void FakeGlWindow::close() {
  if (!context_) return;
  if (!context_->kept)
    OSMesaDestroyContext(context_->context);
  else if (make_current()) {
    restore_defaults();
    OSMesaMakeCurrent(nullptr, nullptr, 0, 0, 0);  // its buffer goes with the window
  }
  context_.reset();
  scheduled_delay.reset();
  release_freed_memory();
}

bool FakeGlWindow::make_current() {
  if (!context_) return false;
  return OSMesaMakeCurrent(context_->context, context_->buffer.data(), GL_UNSIGNED_BYTE,
                           size_.width, size_.height) == GL_TRUE;
}

bool FakeGlWindow::read_pixels(std::vector<std::uint8_t>& rgba, Size& size) {
  if (!make_current()) return false;
  glFinish();
  size = size_;
  rgba.assign(static_cast<std::size_t>(size_.width) * size_.height * 4, 0);
  glReadPixels(0, 0, size_.width, size_.height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  return glGetError() == GL_NO_ERROR;
}

void FakeGlWindow::request_paint() {
  if (!make_current()) return;
  if (on_paint) on_paint();
}

bool FakeGlWindow::run_scheduled_paint() {
  if (!scheduled_delay || !context_) return false;
  scheduled_delay.reset();
  request_paint();
  return true;
}

std::vector<GlyphBitmap> FakeGlWindow::font_glyphs(const std::string&, int pixel_height, int,
                                                   int count) {
  const int width = pixel_height * 5 / 8;
  const int height = pixel_height * 5 / 8;
  std::vector<GlyphBitmap> glyphs(static_cast<std::size_t>(count));
  for (int c = 0; c < count; ++c) {
    GlyphBitmap& g = glyphs[static_cast<std::size_t>(c)];
    g.advance = static_cast<float>(width + 2);
    if (c <= ' ' || c == 127) continue;
    g.width = width;
    g.height = height;
    g.bits.assign(static_cast<std::size_t>((width + 7) / 8 * height), 0xff);
  }
  return glyphs;
}

}  // namespace wyndra::platform::fake
