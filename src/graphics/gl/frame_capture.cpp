/*
 * Keeps the pixel buffer for captured frames, finds where the numbering of movie frames goes on,
 * and writes pixels out as BMP files. Turning capture on scans the working folder with
 * movie_frames_in, which keeps the names movie_frame_number accepts, so new frames follow the old
 * ones. capture_buffer_alloc reads frame_capture_on but does not set it: the new state is its
 * return value, for the caller to store.
 */
#include "graphics/gl/frame_capture.h"

#include <algorithm>
#include <filesystem>
#include <new>
#include <string>
#include <system_error>

#include "base/file_save.h"
#include "base/session.h"
#include "base/text_output.h"

namespace wyndra {
namespace {

// Larger frames than this cannot be had (a window of 16384 x 16384 pixels).
constexpr std::size_t kLargestCapture = std::size_t{16384} * 16384 * 4;

// Low byte first, as BMP wants it, whatever the machine's own order: 54 becomes 36 00 in hex.
void put16(std::string& out, unsigned value) {
  out += static_cast<char>(value & 0xff);
  out += static_cast<char>((value >> 8) & 0xff);
}

void put32(std::string& out, std::uint32_t value) {
  put16(out, value & 0xffff);
  put16(out, value >> 16);
}

}  // namespace

std::optional<int> movie_frame_number(std::string_view file_name) {
  if (file_name.size() != 13 || !file_name.starts_with("mov") || !file_name.ends_with(".bmp"))
    return std::nullopt;
  int number = 0;
  // mov000123.bmp gives 123; six digits reach at most 999999, so the int cannot overflow.
  for (const char c : file_name.substr(3, 6)) {
    if (c < '0' || c > '9') return std::nullopt;
    number = 10 * number + (c - '0');
  }
  return number;
}

std::vector<int> movie_frames_in(const std::string& folder) {
  std::vector<int> frames;
  std::error_code error;
  // With the error code, a folder that cannot be opened gives an empty loop instead of an
  // exception.
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const std::optional<int> number = movie_frame_number(entry.path().filename().string());
    if (number && entry.is_regular_file(error)) frames.push_back(*number);
  }
  std::sort(frames.begin(), frames.end());
  return frames;
}

int capture_buffer_alloc(Session& session, int on) {
  auto& gl3d = session.graphics.gl3d;
  std::vector<std::uint8_t>& buffer = gl3d.frame.capture_buffer;
  // A capture that starts numbers its frames on from those already in the
  // working folder; one that goes on (a new buffer for a new window size)
  // keeps its numbering.
  if (on != 0 && gl3d.frame.frame_capture_on == 0) {
    std::error_code error;
    const std::vector<int> kept = movie_frames_in(std::filesystem::current_path(error).string());
    // Gaps are not filled: frames 0, 1 and 7 in the folder make the next one 8.
    gl3d.frame.next_movie_frame = kept.empty() ? 0 : kept.back() + 1;
  }
  if (on == 0) {
    console_write_msg(session, 691);  // "Graphics Window Image Capture is OFF"
    std::vector<std::uint8_t>().swap(buffer);
    return 0;
  }
  console_write_msg(session, 690);  // "Graphics Window Image Capture is ON"
  // The swap frees the old memory before the new block is asked for, so the two are never held
  // together.
  std::vector<std::uint8_t>().swap(buffer);
  const std::size_t width = gl3d.window.width > 0 ? static_cast<std::size_t>(gl3d.window.width) : 0;
  const std::size_t height =
      gl3d.window.height > 0 ? static_cast<std::size_t>(gl3d.window.height) : 0;
  // Dividing avoids an overflow in the test, and the zero checks guard the division. At width
  // 1920, heights up to 139810 pass; a window of no size gets an empty buffer and still counts as
  // on.
  bool had = width == 0 || height == 0 || height <= kLargestCapture / 4 / width;
  if (had) {
    try {
      buffer.assign(width * height * 4, 0);
    } catch (const std::bad_alloc&) {
      had = false;
    }
  }
  if (!had) {
    // Reading a frame into a buffer that is not there must not happen.
    console_write_msg(session, 691);
    return 0;
  }
  return 1;
}

void write_bmp_file(Session& session, const std::vector<std::uint8_t>& pixels, int width,
                    int height, std::string_view name, int& status) {
  status = 0;
  while (!name.empty() && (name.back() == ' ' || name.back() == '\0')) name.remove_suffix(1);
  const std::size_t w = width > 0 ? static_cast<std::size_t>(width) : 0;
  const std::size_t h = height > 0 ? static_cast<std::size_t>(height) : 0;
  const std::size_t bytes = std::min(pixels.size(), 4 * w * h);
  FileSave out(session);
  if (!out.open_scratch(std::string(name))) {
    set_os_error(session, out.error());
    cc_GetLastError(session);
    status = -4;
    return;
  }
  std::string header;
  header.reserve(54);
  header += "BM";
  // 640 x 480 gives 54 + 1228800 = 1228854; rows of 4-byte pixels need no padding.
  put32(header, static_cast<std::uint32_t>(54 + 4 * w * h));
  put16(header, 0);
  put16(header, 0);
  put32(header, 54);
  put32(header, 40);
  put32(header, static_cast<std::uint32_t>(w));
  put32(header, static_cast<std::uint32_t>(h));
  put16(header, 1);
  put16(header, 32);
  for (int i = 0; i < 6; ++i) put32(header, 0);
  out.write(header);
  out.write(std::string_view(reinterpret_cast<const char*>(pixels.data()), bytes));
  // Missing pixels are made up with zero bytes, so the file keeps the length its header states.
  if (bytes < 4 * w * h) out.write(std::string(4 * w * h - bytes, '\0'));
  if (!out.commit()) {
    set_os_error(session, out.error());
    cc_GetLastError(session);
    status = -4;
  }
}

}  // namespace wyndra
