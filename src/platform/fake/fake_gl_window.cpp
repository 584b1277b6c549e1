#include <GL/gl.h>
#include <GL/osmesa.h>

#include "platform/fake/fake_host.h"
#include "platform/renderer_memory.h"

namespace wyndra::platform::fake {

struct FakeGlWindow::Context {
  OSMesaContext context = nullptr;
  std::vector<std::uint8_t> buffer;
};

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
  ctx->context = OSMesaCreateContextExt(OSMESA_RGBA, 24, 0, 0, nullptr);
  if (!ctx->context) return false;
  ctx->buffer.assign(static_cast<std::size_t>(size_.width) * size_.height * 4, 0);
  context_ = std::move(ctx);
  if (!make_current()) {
    close();
    return false;
  }
  if (on_resize) on_resize(size_.width, size_.height);
  return true;
}

bool FakeGlWindow::is_open() const {
  return context_ != nullptr;
}

void FakeGlWindow::close() {
  if (!context_) return;
  OSMesaDestroyContext(context_->context);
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
