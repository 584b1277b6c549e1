/*
 * Drives the make-movie dialog and the delete-frames command of the options menu against a faked
 * host. A dialog test hands run() a script that plays the user; the menu command opens the dialog,
 * the script fills fields and presses buttons, and the results are checked after the menu command
 * returns. Those results are the process lines the fake recorded, the message boxes, the text
 * window lines and the frame rate kept in the tools state. Frames are files written into the
 * fixture's folder, mostly with two bytes of content because only their names count there. One
 * test writes real bitmaps and runs the recorded line with the real ffmpeg.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "graphics/gl/frame_capture.h"
#include "graphics/tools3d/tools3d.h"
#include "platform/posix_processes.h"
#include "tools3d_fixture.h"

namespace wyndra {
namespace {

using testing::Tools3dFixture;

// Control ids inside the dialog. The scripts address fields by them, so they have to agree with
// the ids the dialog itself uses.
constexpr int kFrameRate = 1001;
constexpr int kName = 1005;
constexpr int kScale = 1007;
constexpr int kFolder = 1009;

class MovieDialogTest : public Tools3dFixture {
 protected:
  // Runs dialog 116 through the options menu with the script.
  void run(std::function<void(platform::Dialog&)> script) {
    // The script has to be queued before the menu command, which opens the dialog and comes back
    // only when the script is through. That is why the scripts can capture locals of the test by
    // reference.
    host.dialog_host.queue(std::move(script));
    options().user_menu(options_id::make_movie);
  }
  // The menu used by run() belongs to the options dialog, which comes up with the scene.
  void SetUp() override { payout_scene(4); }
};

TEST_F(MovieDialogTest, ProposesAMovieNamedAfterThePayout) {
  // The extension is exchanged: part.pay gives part.avi. With nothing before the dot, or no name
  // at all, the proposal falls back to movie.avi.
  struct Case {
    const char* payout;
    const char* movie;
  } cases[] = {
      {"part.pay", "part.avi"}, {"A.pay", "A.avi"}, {".pay", "movie.avi"}, {"", "movie.avi"}};
  for (const Case& c : cases) {
    session.program.payout_file_name = c.payout;
    // Filled from inside the script and compared outside it, so a script that never ran leaves it
    // empty and fails the case.
    std::string shown;
    run([&](platform::Dialog& d) {
      shown = d.text(kName);
      EXPECT_EQ(d.text(kFolder), folder.str());
      EXPECT_EQ(d.text(kFrameRate), "6");
      EXPECT_EQ(d.text(kScale), "100");
      EXPECT_FALSE(d.at(kScale).enabled);
      d.user_click(platform::id_cancel);
    });
    EXPECT_EQ(shown, c.movie) << c.payout;
  }
  EXPECT_TRUE(host.process_host.started.empty());
}

TEST_F(MovieDialogTest, OKRunsFfmpegOnTheFramesWithEveryNameWhole) {
  // The folder and the movie name both contain a space. The command is a list of arguments, so
  // each name must arrive as one element, without quotes and unsplit.
  const std::filesystem::path frames = folder / "my frames";
  std::filesystem::create_directories(frames);
  write("my frames/mov000000.bmp", "BM");
  run([&](platform::Dialog& d) {
    d.user_set_text(kFolder, frames.string());
    d.user_set_text(kFrameRate, "12");
    d.user_set_text(kName, "winding one.avi");
    d.user_click(platform::id_ok);
  });
  ASSERT_EQ(host.process_host.started.size(), 1u);
  // Later checks pick elements of this line by position: 0 is the program, 4 the frame rate and 6
  // the start number, so a new argument placed before them shifts those checks too.
  EXPECT_EQ(
      host.process_host.started[0],
      (std::vector<std::string>{"ffmpeg", "-f", "image2", "-framerate", "12", "-start_number", "0",
                                "-i", frames.string() + "/mov%06d.bmp", "-y", "winding one.avi"}));
  EXPECT_EQ(tools().movie_frame_rate, 12);
  EXPECT_TRUE(host.dialog_host.faults.empty());
  // ffmpeg of the program folder comes first.
  write("ffmpeg", "");
  // The second script types nothing, so the proposed folder counts, and it needs a frame of its
  // own: the first one was written to the subfolder.
  write("mov000000.bmp", "BM");
  run([&](platform::Dialog& d) { d.user_click(platform::id_ok); });
  ASSERT_EQ(host.process_host.started.size(), 2u);
  EXPECT_EQ(host.process_host.started[1][0], (folder / "ffmpeg").string());
  EXPECT_EQ(host.process_host.started[1][4], "12");  // the rate is kept for the run
}

// Splits PATH at the colons and looks for the name in each folder in turn. An unset PATH is read
// as an empty text and gives false; empty entries are skipped.
bool on_path(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path == nullptr ? "" : path);
  for (std::string folder; std::getline(folders, folder, ':');)
    if (!folder.empty() && std::filesystem::exists(std::filesystem::path(folder) / program))
      return true;
  return false;
}

// Frames as a capture started at record 100 writes them, made into a video
// by the ffmpeg that the setup installs; ffprobe counts its frames.
TEST_F(MovieDialogTest, CapturedFramesFromAnyRecordBecomeAVideoOfEveryFrame) {
  if (!on_path("ffmpeg") || !on_path("ffprobe"))
    GTEST_SKIP() << "ffmpeg is not installed (scripts/setup.sh installs it)";
  constexpr int kWidth = 32;
  constexpr int kHeight = 24;
  constexpr int kFrames = 3;
  for (int frame = 0; frame < kFrames; ++frame) {
    std::vector<std::uint8_t> pixels(4 * kWidth * kHeight, 0);
    // Four bytes per pixel, of which the third gets 80, 160 or 240, so the frames differ. A fourth
    // frame would need 320, which no longer fits a byte.
    for (std::size_t i = 0; i < pixels.size(); i += 4) pixels[i + 2] = 80 * (frame + 1);
    // Starts as a failure, so the check below passes only if the writer really reported 0.
    int status = 1;
    write_bmp_file(session, pixels, kWidth, kHeight,
                   (folder / ("mov000" + std::to_string(100 + frame) + ".bmp")).string(), status);
    ASSERT_EQ(status, 0);
  }
  // A bare name: the video is made in the working folder.
  const std::string video = (folder / "winding.avi").string();
  run([&](platform::Dialog& d) {
    d.user_set_text(kFolder, folder.str());
    d.user_set_text(kName, "winding.avi");
    d.user_click(platform::id_ok);
  });
  EXPECT_EQ(text_lines_equal_to("Movie made > winding.avi"), 1);
  // The program line the fake recorded, run for real.
  ASSERT_EQ(host.process_host.started.size(), 1u);
  std::vector<std::string> argv = host.process_host.started[0];
  // Goes in right behind the program name and leaves the recorded arguments in their order; ffmpeg
  // then prints errors only.
  argv.insert(argv.begin() + 1, {"-loglevel", "error"});
  ASSERT_EQ(platform::spawn_process(argv, true), 0);
  const std::string counted = (folder / "frames.txt").string();
  // The csv=p=0 form leaves off the section name, so the output file holds a bare number that the
  // stream below can read as an int.
  ASSERT_EQ(platform::spawn_process(
                {"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0",
                 "-show_entries", "stream=nb_read_frames", "-of", "csv=p=0", "-o", counted, video},
                true),
            0);
  std::ifstream in(counted);
  // If the file is missing or holds no number, this stays 0 and the comparison with 3 fails.
  int frames = 0;
  in >> frames;
  EXPECT_EQ(frames, kFrames);
}

// ffmpeg reads a numbered series up to its first gap: frames past a gap
// (some deleted by hand) are named, not left out without a word.
TEST_F(MovieDialogTest, FramesPastAGapAreNamed) {
  // The series starts at 3 and breaks after 4, so the movie gets two frames. Those left out are
  // told as runs: 7 to 9 as a range, 12 alone.
  for (const char* name : {"mov000003.bmp", "mov000004.bmp", "mov000007.bmp", "mov000008.bmp",
                           "mov000009.bmp", "mov000012.bmp"})
    write(name, "BM");
  run([&](platform::Dialog& d) { d.user_click(platform::id_ok); });
  ASSERT_EQ(host.process_host.started.size(), 1u);
  EXPECT_EQ(host.process_host.started[0][6], "3");  // -start_number
  EXPECT_EQ(text_lines_equal_to("Movie made > movie.avi"), 1);
  ASSERT_EQ(host.dialog_host.boxes.size(), 1u);
  EXPECT_EQ(host.dialog_host.boxes[0].text,
            "Frames left out of the movie after a gap in their numbers: "
            "mov000007.bmp-mov000009.bmp, mov000012.bmp");
  // Without a gap, nothing is said.
  host.dialog_host.boxes.clear();
  // Leaves 3 and 4, a series without a gap that still does not start at 0.
  for (const char* name : {"mov000007.bmp", "mov000008.bmp", "mov000009.bmp", "mov000012.bmp"})
    std::filesystem::remove(folder / name);
  run([&](platform::Dialog& d) { d.user_click(platform::id_ok); });
  EXPECT_TRUE(host.dialog_host.boxes.empty());
}

// ffmpeg's failure is told, and the dialog stays open to mend what failed.
TEST_F(MovieDialogTest, AFailedFfmpegIsReported) {
  write("mov000007.bmp", "BM");
  // The fake hands this back as the exit status of each process it is asked to start.
  host.process_host.result = 1;
  bool stayed_open = false;
  run([&](platform::Dialog& d) {
    d.user_click(platform::id_ok);
    // Must be read before the cancel below, which ends the dialog in any case.
    stayed_open = !d.ended();
    d.user_click(platform::id_cancel);
  });
  ASSERT_EQ(host.process_host.started.size(), 1u);
  EXPECT_EQ(host.process_host.started[0][6], "7");  // the first frame there is
  EXPECT_TRUE(stayed_open);
  EXPECT_EQ(text_lines_starting("ffmpeg failed (exit status 1)"), 1);
  ASSERT_FALSE(host.dialog_host.boxes.empty());
  EXPECT_EQ(host.dialog_host.boxes.back().text, "Read Wyndra Text Window for errors and warnings");
}

TEST_F(MovieDialogTest, InvalidFieldsAreNamedAndWithFramesTheDialogStaysOpen) {
  // A frame has to be there, so that the refusal comes from the fields alone.
  write("mov000000.bmp", "BM");
  bool stayed_open = false;
  run([&](platform::Dialog& d) {
    d.user_set_text(kFrameRate, "0");
    d.user_set_text(kName, "a.av");
    // The scale field is disabled, so the script sets its text directly instead of typing as the
    // user.
    d.set_text(kScale, "5");
    d.user_click(platform::id_ok);
    stayed_open = !d.ended();
    // The refused entries are replaced by valid values, 6 and 100, while the dialog is still open.
    EXPECT_EQ(d.text(kFrameRate), "6");
    EXPECT_EQ(d.text(kScale), "100");
    d.user_click(platform::id_cancel);
  });
  EXPECT_TRUE(stayed_open);
  EXPECT_EQ(text_lines_equal_to("Invalid Frame Rate"), 1);
  EXPECT_EQ(text_lines_equal_to("Invalid Movie File Name"), 1);
  EXPECT_EQ(text_lines_equal_to("Invalid Movie Scale 10-100%"), 1);
  ASSERT_FALSE(host.dialog_host.boxes.empty());
  EXPECT_EQ(host.dialog_host.boxes.back().text, "Read Wyndra Text Window for errors and warnings");
  EXPECT_TRUE(host.process_host.started.empty());
  // The refused 0 does not reach the tools state.
  EXPECT_EQ(tools().movie_frame_rate, 6);
}

TEST_F(MovieDialogTest, AWrongFieldOrNoFrameStartsNothing) {
  // No frame: said, nothing started, the dialog open.
  bool stayed_open = false;
  run([&](platform::Dialog& d) {
    d.user_click(platform::id_ok);
    stayed_open = !d.ended();
    d.user_click(platform::id_cancel);
  });
  EXPECT_TRUE(stayed_open);
  EXPECT_EQ(text_lines_equal_to("Bitmap mov??????.bmp not found in folder " + folder.str()), 1);
  // A wrong field without frames: named, nothing started.
  run([&](platform::Dialog& d) {
    d.user_set_text(kFrameRate, "x");
    d.user_click(platform::id_ok);
    d.user_click(platform::id_cancel);
  });
  EXPECT_EQ(text_lines_equal_to("Invalid Frame Rate"), 1);
  // A file that looks like a frame but is not one is no frame.
  write("movABCDEF.bmp", "BM");
  run([&](platform::Dialog& d) {
    d.user_click(platform::id_ok);
    d.user_click(platform::id_cancel);
  });
  // The count goes from 1 to 2, not 3: the run with the wrong frame rate in between did not add
  // this line.
  EXPECT_EQ(text_lines_equal_to("Bitmap mov??????.bmp not found in folder " + folder.str()), 2);
  EXPECT_TRUE(host.process_host.started.empty());
}

TEST_F(MovieDialogTest, DeletingFramesAsksAndRemovesOnlyTheFrames) {
  write("mov000000.bmp", "BM");
  write("mov000001.bmp", "BM");
  write("mov1.bmp", "BM");
  write("movABCDEF.bmp", "BM");
  write("img000001.bmp", "BM");
  // The answer is set before the command, because the question comes up while the command runs. A
  // refusal leaves the files and writes a line.
  answer_question(false);
  options().user_menu(options_id::delete_movie_frames);
  EXPECT_TRUE(std::filesystem::exists(folder / "mov000001.bmp"));
  EXPECT_EQ(host.text.lines().back(), "delete failed");
  answer_question(true);
  options().user_menu(options_id::delete_movie_frames);
  EXPECT_FALSE(std::filesystem::exists(folder / "mov000000.bmp"));
  EXPECT_FALSE(std::filesystem::exists(folder / "mov000001.bmp"));
  EXPECT_TRUE(std::filesystem::exists(folder / "mov1.bmp"));
  EXPECT_TRUE(std::filesystem::exists(folder / "movABCDEF.bmp"));
  EXPECT_TRUE(std::filesystem::exists(folder / "img000001.bmp"));
  ASSERT_FALSE(host.dialog_host.boxes.empty());
  // The box names the pattern, not the single files, although the pattern also fits movABCDEF.bmp,
  // which stays.
  EXPECT_EQ(host.dialog_host.boxes.back().text,
            "Deleting Files > " + (folder / "mov??????.bmp").string());
  EXPECT_TRUE(host.dialog_host.faults.empty());
}

}  // namespace
}  // namespace wyndra
