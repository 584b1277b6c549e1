/*
 * Tests the default window rectangles and the saving and restoring of window positions in
 * winpos.txt. The fixture points the session at a scratch folder, and the fake host supplies the
 * screen size, holds the window rectangles and collects printed lines. Tests set that state, call
 * one function on the session, then compare the host and the file.
 */
#include "shell/window_positions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/scratch_folder.h"
#include "base/session.h"
#include "platform/fake/fake_host.h"

namespace wyndra {
namespace {

using platform::Rect;
using platform::WindowId;
using testing::ScratchFolder;

class WindowPositionsTest : public ::testing::Test {
 protected:
  void SetUp() override { session.program.program_folder = folder.str(); }
  // Closes the log while the scratch folder still exists, since the fixture's members are
  // destroyed only after TearDown.
  void TearDown() override { session.program.log.close(); }
  std::string positions_path() const { return (folder / "winpos.txt").string(); }

  // The order matters: session is built on host, so host comes before it and is destroyed after
  // it.
  ScratchFolder folder;
  platform::fake::FakeHost host;
  Session session{host};
};

// The numbers fit 0.26, 0.25 and 0.99 of the screen, cut to whole pixels: 1920 wide gives 499, 480
// and 1900. For 1900 the exact 0.26 share is 494, but in single precision it falls just short and
// is cut to 493.
TEST_F(WindowPositionsTest, DefaultRectanglesComeFromTheScreenInSinglePrecision) {
  struct Case {
    platform::Size screen;
    Rect main;
    Rect text;
  } cases[] = {
      {{1900, 1200}, {493, 0, 1881, 1188}, {0, 0, 475, 1188}},
      {{1920, 1080}, {499, 0, 1900, 1069}, {0, 0, 480, 1069}},
      {{100, 100}, {26, 0, 99, 99}, {0, 0, 25, 99}},
  };
  for (const auto& c : cases) {
    host.sys.screen = c.screen;
    Rect rect;
    window_rect_from_screen(session, 0, rect);
    EXPECT_EQ(rect, c.main) << c.screen.width;
    window_rect_from_screen(session, 1, rect);
    EXPECT_EQ(rect, c.text) << c.screen.width;
  }
  // An index other than 0 or 1 leaves the caller's rectangle as it was.
  Rect untouched{1, 2, 3, 4};
  window_rect_from_screen(session, 2, untouched);
  EXPECT_EQ(untouched, (Rect{1, 2, 3, 4}));
}

TEST_F(WindowPositionsTest, SavedPositionsComeBackUnchanged) {
  ASSERT_TRUE(session.program.log.open((folder / "wyndra.log").string()));
  const Rect main{499, 0, 1900, 1069};
  const Rect text{-8, 12, 480, 1069};
  host.sys.rects = {{WindowId::main, main}, {WindowId::text, text}};
  ScratchFolder::write(positions_path(), "old contents that go\n");
  save_window_positions(session);
  EXPECT_EQ(ScratchFolder::read(positions_path()), " 499 0 1900 1069\n -8 12 480 1069\n");
  const std::string log = ScratchFolder::read(folder / "wyndra.log");
  EXPECT_NE(log.find("main_left= 499\n"), std::string::npos);
  EXPECT_NE(log.find("console_bottom= 1069\n"), std::string::npos);

  // Both windows are moved away first, so the saved rectangles can only return through the file.
  host.sys.rects = {{WindowId::main, {0, 0, 10, 10}}, {WindowId::text, {5, 5, 6, 6}}};
  restore_window_positions(session);
  EXPECT_EQ(host.sys.rects[WindowId::main], main);
  EXPECT_EQ(host.sys.rects[WindowId::text], text);
  EXPECT_EQ(host.text.lines(), (std::vector<std::string>{positions_path(), positions_path()}));
}

TEST_F(WindowPositionsTest, AFailedSaveKeepsTheEarlierFileAndSaysSo) {
  host.sys.rects = {{WindowId::main, {499, 0, 1900, 1069}}, {WindowId::text, {0, 0, 480, 1069}}};
  ScratchFolder::write(positions_path(), " 1 2 3 4\n 5 6 7 8\n");
  host.disk.fill_after(folder.str(), 5);
  save_window_positions(session);
  EXPECT_EQ(ScratchFolder::read(positions_path()), " 1 2 3 4\n 5 6 7 8\n");
  // Just one entry remains in the folder, so the failed save left no partial file beside the
  // earlier one.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
  EXPECT_EQ(host.text.lines(),
            (std::vector<std::string>{"Error writing file >", positions_path()}));
}

// With only the main window's rectangle known, no file is written and nothing is printed.
TEST_F(WindowPositionsTest, SaveNeedsBothWindows) {
  host.sys.rects = {{WindowId::main, {1, 2, 3, 4}}};
  save_window_positions(session);
  EXPECT_FALSE(std::filesystem::exists(positions_path()));
  EXPECT_TRUE(host.text.lines().empty());
}

// A record is four numbers, which may span lines or be split by commas, and the rest of the line
// after the fourth is dropped. So eight numbers on one line restore only the main window. A bad
// second record does not undo the first, but the path is printed only when both were read.
TEST_F(WindowPositionsTest, RestoreTakesFourNumbersARecordAndMovesWhatItRead) {
  const Rect before_main{1, 1, 2, 2};
  const Rect before_text{3, 3, 4, 4};
  struct Case {
    std::string file;
    Rect main;
    Rect text;
    bool confirmed;
  } cases[] = {
      {"10 20 810 620\r\n0 0 300 600\r\n", {10, 20, 810, 620}, {0, 0, 300, 600}, true},
      {"10 20 810 620 0 0 300 600\n", {10, 20, 810, 620}, before_text, false},
      {"10,20\n810 620 extra\n0 0 300 600\n", {10, 20, 810, 620}, {0, 0, 300, 600}, true},
      {"10 20\n810 620\n", {10, 20, 810, 620}, before_text, false},
      {"10 20 810 620\n0 0 x 600\n", {10, 20, 810, 620}, before_text, false},
      {"", before_main, before_text, false},
  };
  for (const auto& c : cases) {
    host.sys.rects = {{WindowId::main, before_main}, {WindowId::text, before_text}};
    // Starts each case with empty output, so the line count belongs to that case alone.
    host.text = {};
    ScratchFolder::write(positions_path(), c.file);
    restore_window_positions(session);
    EXPECT_EQ(host.sys.rects[WindowId::main], c.main) << c.file;
    EXPECT_EQ(host.sys.rects[WindowId::text], c.text) << c.file;
    EXPECT_EQ(host.text.lines().size(), c.confirmed ? 1u : 0u) << c.file;
  }

  // A missing file acts like an empty one: no window moves and nothing is printed.
  std::filesystem::remove(positions_path());
  host.text = {};
  restore_window_positions(session);
  EXPECT_EQ(host.sys.rects[WindowId::main], before_main);
  EXPECT_TRUE(host.text.lines().empty());
}

}  // namespace
}  // namespace wyndra
