// Dialog 116 "Make Movie": turns the captured frames mov000000.bmp, ... of
// a folder into a video with ffmpeg.

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "base/folder_paths.h"
#include "base/free_form.h"
#include "base/help_topics.h"
#include "base/session.h"
#include "base/text_output.h"
#include "base/warnings.h"
#include "graphics/gl/frame_capture.h"
#include "graphics/tools3d/tools3d.h"

namespace wyndra {
namespace {

using platform::ControlKind;
using platform::place;

// Sets up a form for making a video out of numbered bitmap frames and runs ffmpeg when OK is
// clicked. make_movie_dialog lays out the controls and binds two handlers: the first fills the
// fields from the session and the current folder, the second passes an OK click on to make_movie.
// That function reads the fields back, checks them, looks up the frames in the folder and ends the
// dialog only after ffmpeg returns zero. Frame rate and scale are kept in the session's tool
// state, from which the next opening fills its fields.
constexpr int kFrameRate = 1001;
constexpr int kName = 1005;
constexpr int kScale = 1007;
constexpr int kFolder = 1009;
constexpr int kHelp = 1055;
constexpr int kDefaultFrameRate = 6;
constexpr int kDefaultScale = 100;
constexpr std::size_t kFolderLength = 256;
constexpr std::size_t kNameLength = 80;

// The cut to length comes before the trim, so leading blanks count towards the limit. A text of
// blanks only is emptied by the first erase, and the second then does nothing, because npos + 1
// wraps to 0.
std::string field(const platform::Dialog& d, int id, std::size_t length) {
  std::string text = d.text(id).substr(0, length);
  text.erase(0, text.find_first_not_of(' '));
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::string working_folder() {
  std::error_code error;
  // The error-code overload does not throw for an unreadable current folder; the result is then an
  // empty string.
  return std::filesystem::current_path(error).string();
}

// The program that makes the video: ffmpeg of the program folder when it is
// there, else the one on the PATH.
std::string ffmpeg_program(const Session& session) {
  const std::string beside = program_file_path(session, "ffmpeg");
  std::error_code error;
  // A failed lookup counts as not there, so the bare name is used and the system searches for it.
  return std::filesystem::exists(beside, error) ? beside : "ffmpeg";
}

// The frames as ranges of their file names, "mov000200.bmp-mov000210.bmp,
// mov000300.bmp".
std::string frame_ranges(const std::vector<int>& frames) {
  const auto name = [](int n) {
    std::string digits = std::to_string(n);
    // Pads to six digits: 200 gets three zeros and becomes mov000200.bmp. The size test keeps the
    // unsigned subtraction from wrapping for numbers of more than six digits.
    return "mov" + std::string(digits.size() < 6 ? 6 - digits.size() : 0, '0') + digits + ".bmp";
  };
  std::string text;
  for (std::size_t i = 0; i < frames.size();) {
    // j moves to the last frame of an unbroken run starting at i. For 200, 201, 300 the first
    // round gives the range 200 to 201 and the second gives 300 alone. The numbers have to be in
    // ascending order for this.
    std::size_t j = i;
    while (j + 1 < frames.size() && frames[j + 1] == frames[j] + 1) ++j;
    if (!text.empty()) text += ", ";
    text += name(frames[i]);
    if (j > i) text += "-" + name(frames[j]);
    i = j + 1;
  }
  return text;
}

// Goes through all the fields before giving up, so that one click reports every wrong entry. A
// wrong scale or rate is also replaced by its default in the field, but the run still stops so
// that the user sees the change.
void make_movie(Session& session, platform::Dialog& d) {
  Tools3dState& tools = session.graphics.gl3d.tools;
  bool fault = false;
  const std::string folder = field(d, kFolder, kFolderLength);
  // A single character such as "." is refused as well as an empty field.
  if (folder.size() < 2) {
    text_window_write(session, "Invalid Folder");
    fault = true;
  }
  int scale = 0;
  // The range is tested only after a successful read; 10 and 100 themselves are accepted.
  if (parse_free_form(field(d, kScale, 20), scale) != ReadStatus::ok || scale < 10 || scale > 100) {
    text_window_write(session, "Invalid Movie Scale 10-100%");
    scale = kDefaultScale;
    d.set_text(kScale, int_to_text(scale));
    fault = true;
  }
  // Stored even when another field is wrong; by now the value is either in range or the default.
  tools.movie_scale = scale;
  int rate = 0;
  if (parse_free_form(field(d, kFrameRate, 20), rate) != ReadStatus::ok || rate <= 0) {
    text_window_write(session, "Invalid Frame Rate");
    rate = kDefaultFrameRate;
    d.set_text(kFrameRate, int_to_text(rate));
    fault = true;
  }
  tools.movie_frame_rate = rate;
  const std::string name = field(d, kName, kNameLength);
  // Only the length is tested: five characters leave room for one letter and a four-character
  // ending, as in "a.avi".
  if (name.size() < 5) {
    text_window_write(session, "Invalid Movie File Name");
    fault = true;
  }
  // Nothing starts on a wrong field: the dialog stays open for it.
  if (fault) {
    warning_box_by_number(session, 437);  // "Read Wyndra Text Window for errors and warnings"
    return;
  }
  // The video starts at the first frame there is and takes the frames that
  // follow it without a gap, as ffmpeg reads a numbered series; frames past
  // a gap (some deleted by hand) are named, not lost without a word.
  const std::vector<int> frames = movie_frames_in(folder);
  // Must come before the argument list, which takes frames.front() as the start number.
  if (frames.empty()) {
    text_window_write(session, "Bitmap mov??????.bmp not found in folder " + folder);
    warning_box_by_number(session, 437);
    return;
  }
  // Each name is one argument: blanks in folder or name reach ffmpeg whole.
  const std::vector<std::string> argv = {ffmpeg_program(session),
                                         "-f",
                                         "image2",
                                         "-framerate",
                                         int_to_text(rate),
                                         "-start_number",
                                         int_to_text(frames.front()),
                                         "-i",
                                         folder + "/mov%06d.bmp",
                                         "-y",
                                         name};
  // With -y ffmpeg overwrites an existing video instead of asking. The %06d pattern and the start
  // number make it look for six-digit names from the first frame found.
  const int exit_status = session.host.processes().start(argv, true);
  if (exit_status != 0) {
    text_window_write(session, "ffmpeg failed (exit status " + int_to_text(exit_status) +
                                   "), no movie made: " + name);
    warning_box_by_number(session, 437);
    return;
  }
  // Counts the frames up to the first gap: 5, 6, 7, 9 gives 3, and frame 9 is then named as left
  // out. Starting at 1 relies on the list not being empty.
  std::size_t run = 1;
  while (run < frames.size() && frames[run] == frames[run - 1] + 1) ++run;
  text_window_write(session, "Movie made > " + name);
  if (run < frames.size())
    show_error_text(session, "Frames left out of the movie after a gap in their numbers: " +
                                 frame_ranges({frames.begin() + static_cast<std::ptrdiff_t>(run),
                                               frames.end()}));
  d.end(platform::id_ok);
}

}  // namespace

std::unique_ptr<platform::Dialog> make_movie_dialog(Session& session) {
  auto dialog = std::make_unique<platform::Dialog>(kMakeMovieDialog, "Make Movie");
  platform::Dialog& d = *dialog;
  d.size = {236, 110};
  const auto label = [&](const char* text, platform::Rect at) {
    d.add({.id = 0, .kind = ControlKind::label, .caption = text, .place = at});
  };
  label("Frames/Second", place(7, 9, 70, 9));
  d.add({.id = kFrameRate, .kind = ControlKind::edit, .place = place(80, 7, 40, 12)});
  label("Movie Size Scale %", place(7, 25, 70, 9));
  // The field is disabled, so it shows the stored scale without taking typing; make_movie still
  // reads and checks its text.
  d.add(
      {.id = kScale, .kind = ControlKind::edit, .enabled = false, .place = place(80, 23, 40, 12)});
  label("Movie Folder", place(7, 41, 70, 9));
  d.add({.id = kFolder, .kind = ControlKind::edit, .place = place(80, 39, 149, 12)});
  label("Movie Name", place(7, 57, 70, 9));
  d.add({.id = kName, .kind = ControlKind::edit, .place = place(80, 55, 149, 12)});
  d.add({.id = platform::id_ok,
         .kind = ControlKind::default_button,
         .caption = "OK",
         .place = place(7, 85, 50, 14)});
  d.add({.id = platform::id_cancel,
         .kind = ControlKind::button,
         .caption = "Cancel",
         .place = place(63, 85, 50, 14)});
  d.add({.id = kHelp,
         .kind = ControlKind::button,
         .caption = "Help",
         .place = place(179, 85, 50, 14)});
  // Both handlers hold the session by reference, so it has to outlive the dialog. The dialog
  // itself comes in as an argument, so they do not depend on the local d.
  d.on_init = [&session](platform::Dialog& dlg) { make_movie_dialog_init(session, dlg); };
  d.on_command = [&session](platform::Dialog& dlg, int id, int notification) {
    make_movie_dialog_proc(session, dlg, id, notification);
  };
  return dialog;
}

void make_movie_dialog_init(Session& session, platform::Dialog& d) {
  const Tools3dState& tools = session.graphics.gl3d.tools;
  std::string folder = working_folder();
  // Drops everything up to the first colon, so "C:\movies" becomes "\movies"; a path without a
  // colon stays whole.
  if (const std::size_t colon = folder.find(':'); colon != std::string::npos)
    folder.erase(0, colon + 1);
  if (folder.size() > kFolderLength) folder.resize(kFolderLength);
  d.set_text(kFolder, folder);
  d.set_text(kScale, int_to_text(tools.movie_scale));
  d.set_text(kFrameRate, int_to_text(tools.movie_frame_rate));
  const std::string& payout = session.program.payout_file_name;
  const std::size_t dot = payout.find('.');
  // The first dot decides: "part.one.pay" gives "part.avi". A name without a dot, or with one at
  // the very start, has no usable stem and falls back to movie.avi.
  d.set_text(kName, dot != std::string::npos && dot >= 1 ? payout.substr(0, dot + 1) + "avi"
                                                         : "movie.avi");
}

void make_movie_dialog_proc(Session& session, platform::Dialog& d, int id, int notification) {
  if (notification != platform::notify::clicked) return;
  switch (id) {
    case platform::id_ok:
      make_movie(session, d);
      break;
    case platform::id_cancel:
      // Cancel reads no fields, so the stored rate and scale stay as they were.
      d.end(platform::id_cancel);
      break;
    case kHelp:
      show_help_topic(session, 0);
      break;
    default:
      break;
  }
}

}  // namespace wyndra
