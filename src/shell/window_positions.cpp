/*
 * Works out default window rectangles from the screen size, and saves and restores the actual ones
 * through a small text file. The file holds one line of four integers for each window, the main
 * window first and the text window second; save_window_positions and restore_window_positions must
 * agree on that order, since nothing in the file names the window. Saving needs both rectangles,
 * while restoring places whichever of the two could be read.
 */
#include "shell/window_positions.h"

#include <climits>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "base/edit_format.h"
#include "base/file_save.h"
#include "base/folder_paths.h"
#include "base/free_form.h"
#include "base/session.h"
#include "base/text_output.h"

namespace wyndra {
namespace {

using platform::Rect;
using platform::WindowId;

constexpr const char* kPositionsFile = "winpos.txt";
constexpr int kErrorOpeningFile = 257;  // "Error opening file >"
constexpr int kErrorWritingFile = 867;  // "Error writing file >"

// Screen fraction in single precision, truncated: a 1900-pixel screen puts
// the main window's left edge at 493, not 494.
int fraction_of(int pixels, float fraction) {
  return static_cast<int>(static_cast<float>(pixels) * fraction);
}

// Writes one log line per side, such as "main_left= 493"; if the formatting fails, the label is
// logged without its number.
void log_rect(Session& session, const char* window, const Rect& rect) {
  const std::string prefix(window);
  const std::pair<const char*, int> sides[] = {{"_left=", rect.left},
                                               {"_top=", rect.top},
                                               {"_right=", rect.right},
                                               {"_bottom=", rect.bottom}};
  for (const auto& [side, value] : sides)
    session.program.log.write_line(
        format_values("(A,1X,I0)", {prefix + side, value}).value_or(prefix + side));
}

std::optional<std::string> rect_line(const Rect& rect) {
  // Each number has a blank before it, which separates the four when they are read back: " 493 0
  // 1881 1069".
  auto line = format_values("(4(1X,I0))", {rect.left, rect.top, rect.right, rect.bottom});
  if (line) *line += '\n';
  return line;
}

// Four integers from the next record; nullopt unless all four were read.
std::optional<Rect> read_rect(FreeFormReader& reader) {
  // Lies outside the range of int, so a value the reader left unset is refused by the range check
  // below, even if the read itself reported ok.
  constexpr long long kUnread = LLONG_MIN;
  long long values[4] = {kUnread, kUnread, kUnread, kUnread};
  if (reader.read(values[0], values[1], values[2], values[3]) != ReadStatus::ok)
    return std::nullopt;
  // Also keeps the narrowing casts below from changing a value.
  for (long long v : values)
    if (v < INT_MIN || v > INT_MAX) return std::nullopt;
  return Rect{static_cast<int>(values[0]), static_cast<int>(values[1]), static_cast<int>(values[2]),
              static_cast<int>(values[3])};
}

}  // namespace

// On a screen of 1920 by 1080, mode 0 gives left 499, top 0, right 1900, bottom 1069, and mode 1
// gives 0, 0, 480, 1069.
void window_rect_from_screen(Session& session, int mode, Rect& rect) {
  if (mode != 0 && mode != 1) return;
  const platform::Size screen = session.host.system().screen_size();
  const int bottom = fraction_of(screen.height, 0.99f);
  if (mode == 0)
    rect = {fraction_of(screen.width, 0.26f), 0, fraction_of(screen.width, 0.99f), bottom};
  else
    rect = {0, 0, fraction_of(screen.width, 0.25f), bottom};
}

void save_window_positions(Session& session) {
  auto& system = session.host.system();
  const std::optional<Rect> main_rect = system.window_rect(WindowId::main);
  if (main_rect) log_rect(session, "main", *main_rect);
  const std::optional<Rect> text_rect = system.window_rect(WindowId::text);
  if (text_rect) log_rect(session, "console", *text_rect);

  // With only one window present no file is written, since a single line could not say which
  // window it belongs to; an existing file stays untouched.
  if (main_rect && text_rect) {
    const std::string path = writable_file_path(session, kPositionsFile);
    FileSave file(session);
    bool written = file.open(path);
    // Chosen straight after the open, because written later turns false for a failed format or
    // commit too, and those count as writing errors.
    const int failure = written ? kErrorWritingFile : kErrorOpeningFile;
    for (const Rect* rect : {&*main_rect, &*text_rect}) {
      const std::optional<std::string> line = rect_line(*rect);
      written = written && line;
      if (written) file.write(*line);
    }
    // Commits only when both lines were formatted; a file with one line would restore just the
    // main window.
    written = written && file.commit();
    // The earlier file, if any, is kept as it was.
    if (!written) console_write_msg(session, failure);
    text_window_write(session, path);
  }
  // Clears the session's error number whether or not the save succeeded or was tried.
  set_os_error(session, 0);
}

void restore_window_positions(Session& session) {
  const std::string path = writable_file_path(session, kPositionsFile);
  std::ifstream in(path, std::ios::binary);
  // No file is the normal state before the first save: the windows stay where they are and nothing
  // is reported.
  if (!in) return;
  const std::string text{std::istreambuf_iterator<char>(in), {}};
  TextLines lines(text);
  FreeFormReader reader(lines);
  const std::optional<Rect> main_rect = read_rect(reader);
  // The reader carries on from where the first call stopped, so these two reads must keep the
  // order of the saved lines.
  const std::optional<Rect> text_rect = read_rect(reader);
  auto& system = session.host.system();
  if (main_rect) system.set_window_rect(WindowId::main, *main_rect);
  // The path is shown only when the text window's line was readable, even if the main window has
  // been placed.
  if (text_rect) {
    system.set_window_rect(WindowId::text, *text_rect);
    text_window_write(session, path);
  }
}

}  // namespace wyndra
