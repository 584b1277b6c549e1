/*
 * Exercises the program's start, message loop and shut-down against a fake host, with real files
 * in a scratch folder. run_program goes the whole way and gives back only an exit status, so those
 * tests look at the host and the log; start_program stops once the program is up, which leaves the
 * session open to inspection; startup_init alone covers switches and defaults. Host, session and
 * window procedure are declared in that order because each is built from the one before.
 * Environment, screen, user name and read-only folders have to be set on the host before the
 * start.
 */
#include "shell/startup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "../support/scratch_folder.h"
#include "base/log_file.h"
#include "base/session.h"
#include "platform/fake/fake_host.h"
#include "shell/main_window_procedure.h"
#include "shell/window_positions.h"

namespace wyndra {
namespace {

using platform::fake::FakeHost;
using testing::ScratchFolder;

std::vector<std::string> popup_captions(const platform::MenuBar& menu) {
  std::vector<std::string> captions;
  for (const auto& popup : menu.popups()) captions.push_back(popup.caption);
  return captions;
}

std::vector<std::size_t> item_counts(const platform::MenuBar& menu) {
  std::vector<std::size_t> counts;
  for (const auto& popup : menu.popups()) counts.push_back(popup.items.size());
  return counts;
}

// Taking the smaller of n and the size keeps the start iterator inside the vector: with n = 7 and
// 3 lines, all 3 come back.
std::vector<std::string> last_lines(const std::vector<std::string>& lines, std::size_t n) {
  return {lines.end() - static_cast<std::ptrdiff_t>(std::min(n, lines.size())), lines.end()};
}

TEST(StartUp, ShowsTheMainWindowMenusCommentaryAndLog) {
  ScratchFolder folder;
  FakeHost host;
  // The program's folder is worked out from this first argument; no file of that name exists in
  // the scratch folder here.
  const int status = run_program(host, {(folder / "wyndra").string()});

  EXPECT_EQ(status, 0);
  EXPECT_EQ(host.window.title(), "Wyndra 931");
  EXPECT_EQ(popup_captions(host.window.menu()),
            (std::vector<std::string>{"Main Options", "Formwiz", "NC Post-Process", "Utilities",
                                      "Help"}));
  EXPECT_EQ(item_counts(host.window.menu()), (std::vector<std::size_t>{10, 26, 21, 11, 6}));
  const auto* item = host.window.menu().find(409);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->caption, "4 Axis A-X-Y-B (04)");

  const auto lines = host.text.lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "-");
  EXPECT_EQ(last_lines(lines, 7),
            (std::vector<std::string>{"-", "-", "-", "-", "Wyndra       9.31", "-", "-"}));

  const std::string log = ScratchFolder::read(folder / "wyndra.log");
  // Searching backwards from position 0 can match only at the very start, so a result of 0 means
  // the log begins with this text. What follows it is left open.
  EXPECT_EQ(log.rfind(" Wyndra Version : V9.31\n Wyndra exe location : " + folder.str() +
                          "\n Wyndra writes its own files in : " + folder.str() +
                          "\n Wyndra       9.31\n",
                      0),
            0u)
      << log;
  EXPECT_TRUE(host.dialog_host.boxes.empty());
}

TEST(StartUp, ASecondCopyFindsTheLogHeldAndStops) {
  ScratchFolder folder;
  LogFile first_copy;
  // This object stays open to the end of the test, so the log is still held while the second copy
  // starts.
  ASSERT_TRUE(first_copy.open((folder / "wyndra.log").string()));
  first_copy.write_line("first copy");

  FakeHost host;
  const int status = run_program(host, {(folder / "wyndra").string()});

  EXPECT_NE(status, 0);
  ASSERT_EQ(host.dialog_host.boxes.size(), 1u);
  EXPECT_EQ(host.dialog_host.boxes[0].text, "Log Open Error - Wyndra already running?");
  EXPECT_EQ(host.dialog_host.boxes[0].caption, "Error");
  EXPECT_EQ(host.dialog_host.boxes[0].icon, platform::BoxIcon::none);
  // The refusal has to come before a main window or any commentary is made.
  EXPECT_FALSE(host.window.exists());
  EXPECT_TRUE(host.text.lines().empty());
  // The refused copy must leave the holder's log as it was, neither emptied nor appended to.
  EXPECT_EQ(ScratchFolder::read(folder / "wyndra.log"), "first copy\n");
}

// The program installed where its user may not write: it keeps its own
// files (the log with its lock, winpos.txt) in the user's state folder.
TEST(StartUp, AReadOnlyProgramFolderKeepsItsOwnFilesInTheStateFolder) {
  ScratchFolder folder;
  const std::string program = (folder / "program").string();
  const std::string home = (folder / "home").string();
  struct Case {
    const char* what;
    std::map<std::string, std::string> env;
    // The folder expected for the program's own files. A relative XDG_STATE_HOME is ignored, so
    // that case ends in the same folder as the one with HOME alone.
    std::string state;
  } cases[] = {
      {"XDG_STATE_HOME",
       {{"XDG_STATE_HOME", folder.str() + "/xdg"}, {"HOME", home}},
       folder.str() + "/xdg/wyndra"},
      {"HOME", {{"HOME", home}}, home + "/.local/state/wyndra"},
      {"a relative XDG_STATE_HOME",
       {{"XDG_STATE_HOME", "xdg"}, {"HOME", home}},
       home + "/.local/state/wyndra"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Made anew on each pass, because the pass ends by removing it.
    std::filesystem::create_directories(program);
    FakeHost host;
    host.disk.make_read_only(program);
    host.sys.env = c.env;
    // Lives to the end of the pass, so the log is still locked when the second host starts below.
    // It must not live longer: the last two cases share a state folder, and a lock left over from
    // one would stop the next.
    Session session(host);
    MainWindowProcedure procedure(session);
    ASSERT_EQ(start_program(session, {program + "/wyndra"}, procedure), 0);
    EXPECT_EQ(session.program.program_folder, program);
    EXPECT_EQ(session.program.writable_folder, c.state);
    const std::string log = ScratchFolder::read(c.state + "/wyndra.log");
    EXPECT_TRUE(log.starts_with(" Wyndra Version : V9.31\n Wyndra exe location : " + program +
                                "\n Wyndra writes its own files in : " + c.state + "\n"))
        << log;

    // The lock is held there: a second copy is refused with the old message.
    FakeHost second_host;
    // The read-only mark belongs to one fake host, so the second host needs its own.
    second_host.disk.make_read_only(program);
    second_host.sys.env = c.env;
    EXPECT_NE(run_program(second_host, {program + "/wyndra"}), 0);
    ASSERT_EQ(second_host.dialog_host.boxes.size(), 1u);
    EXPECT_EQ(second_host.dialog_host.boxes[0].text, "Log Open Error - Wyndra already running?");

    // Window positions are saved and restored there too.
    host.sys.rects = {{platform::WindowId::main, {500, 0, 1900, 1000}},
                      {platform::WindowId::text, {0, 0, 480, 1000}}};
    // The main window goes on the first line and the text window on the second, each as four
    // numbers with a leading space.
    save_window_positions(session);
    EXPECT_EQ(ScratchFolder::read(c.state + "/winpos.txt"), " 500 0 1900 1000\n 0 0 480 1000\n");
    // Emptied so that the rectangle checked after the restore can only have come from winpos.txt.
    host.sys.rects.clear();
    restore_window_positions(session);
    EXPECT_EQ(host.sys.rects.at(platform::WindowId::main), (platform::Rect{500, 0, 1900, 1000}));
    // Neither the log nor the window positions may have been written to the program folder.
    EXPECT_TRUE(std::filesystem::is_empty(program));
    std::filesystem::remove_all(program);
  }
}

TEST(StartUp, ALogThatCannotBeMadeSaysWhereAndWhyAndStops) {
  ScratchFolder folder;
  const std::string program = (folder / "program").string();
  std::filesystem::create_directories(program);
  // A plain file where a folder is needed: making a-file/xdg/wyndra below it fails with ENOTDIR.
  ScratchFolder::write(folder / "a-file", "in the way\n");
  struct Case {
    const char* what;
    std::map<std::string, std::string> env;
    // A further folder to make read-only, or empty when the case needs none.
    std::string read_only;
    std::string message;
  } cases[] = {
      {"read-only state folder",
       {{"XDG_STATE_HOME", folder.str() + "/xdg"}},
       folder.str() + "/xdg",
       "Wyndra cannot create its log file in " + folder.str() +
           "/xdg/wyndra: " + std::strerror(EROFS)},
      {"a file in the way",
       {{"XDG_STATE_HOME", folder.str() + "/a-file/xdg"}},
       "",
       "Wyndra cannot create its log file in " + folder.str() +
           "/a-file/xdg/wyndra: " + std::strerror(ENOTDIR)},
      {"no home",
       {},
       "",
       // The reason is the system's own words, in the user's language.
       std::string("Wyndra cannot create its log file in ~/.local/state/wyndra: ") +
           std::strerror(ENOENT)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeHost host;
    host.disk.make_read_only(program);
    if (!c.read_only.empty()) host.disk.make_read_only(c.read_only);
    // Replaces the whole environment, so the last case has neither XDG_STATE_HOME nor HOME, and
    // its message names the folder with a plain "~".
    host.sys.env = c.env;
    EXPECT_NE(run_program(host, {program + "/wyndra"}), 0);
    ASSERT_EQ(host.dialog_host.boxes.size(), 1u);
    EXPECT_EQ(host.dialog_host.boxes[0].text, c.message);
    EXPECT_EQ(host.dialog_host.boxes[0].caption, "Error");
    EXPECT_FALSE(host.window.exists());
  }
}

// Started by name from PATH through an installed link, the program finds its
// own folder, where the link leads.
TEST(StartUp, TheProgramFolderIsWhereTheProgramIsEvenThroughALink) {
  ScratchFolder folder;
  const auto program = folder / "lib" / "wyndra" / "wyndra";
  ScratchFolder::write(program, "#!/bin/sh\n");
  std::filesystem::permissions(program, std::filesystem::perms(0755));
  std::filesystem::create_directories(folder / "bin");
  // A relative link target counts from the folder that holds the link: bin/../lib/wyndra/wyndra
  // leads to the program in lib.
  std::filesystem::create_symlink("../lib/wyndra/wyndra", folder / "bin" / "wyndra");
  for (const std::string& started_as : {std::string("wyndra"), (folder / "bin/wyndra").string()}) {
    SCOPED_TRACE(started_as);
    FakeHost host;
    // The first entry does not contain the program, so the search has to go on to the second. Only
    // the bare name needs PATH; the other start gives the link's full path.
    host.sys.env["PATH"] = "/nowhere:" + (folder / "bin").string();
    Session session(host);
    MainWindowProcedure procedure(session);
    ASSERT_EQ(start_program(session, {started_as}, procedure), 0);
    EXPECT_EQ(session.program.program_folder, (folder / "lib" / "wyndra").string());
  }
}

// Records the order in which shut-down closes the windows and ends the loop.
class ShutDownRecorder : public FakeHost {
 public:
  // Notes, at the moment of closing, whether the main window is still up. A window that is not
  // open adds no event, so a repeated close leaves no trace in the list.
  class Gl : public platform::fake::FakeGlWindow {
   public:
    explicit Gl(ShutDownRecorder& host) : host_(host) {}
    void close() override {
      if (is_open())
        host_.events.push_back(host_.window.exists() ? "3D window closed, main window up"
                                                     : "3D window closed late");
      FakeGlWindow::close();
    }

   private:
    ShutDownRecorder& host_;
  };

  platform::GlWindow& gl_window() override { return recording_gl; }
  // Notes the state first and then passes the call on, because the base class keeps the exit
  // status that the test reads.
  void quit(int status) override {
    events.push_back(window.exists() ? "quit, main window up" : "quit, main window gone");
    FakeHost::quit(status);
  }

  // Gl only stores the reference while it is constructed, so it may come before events, which does
  // not exist yet at that point.
  Gl recording_gl{*this};
  std::vector<std::string> events;
};

TEST(StartUp, ExitAndTheCloseBoxShutDownInOrder) {
  for (const bool close_box : {false, true}) {
    SCOPED_TRACE(close_box ? "close box" : "Exit");
    ScratchFolder folder;
    ShutDownRecorder host;
    Session session(host);
    MainWindowProcedure procedure(session);
    ASSERT_EQ(start_program(session, {(folder / "wyndra").string()}, procedure), 0);
    // Without an open 3D window its close would not be recorded, and the first expected event
    // would be missing.
    ASSERT_TRUE(host.recording_gl.open("3D", {0, 0, 64, 64}));
    ASSERT_TRUE(session.program.window.text_window_open);

    if (close_box)
      host.window.events()->on_close_request();
    else
      host.window.events()->on_command(110);

    // The whole list is compared, so an extra quit or a changed order fails too. The 3D window
    // goes while the main window is up, and quit comes only after the main window is gone.
    EXPECT_EQ(host.events, (std::vector<std::string>{"3D window closed, main window up",
                                                     "quit, main window gone"}));
    EXPECT_FALSE(session.program.window.text_window_open);
    EXPECT_EQ(host.exit_status, 0);
  }
}

TEST(StartUp, ExitFromTheMessageLoopEndsTheProgramWithStatusZero) {
  ScratchFolder folder;
  FakeHost host;
  // Command 505 switches OpenGL graphics and 110 is Exit. If the last 505 ran, it would show below
  // as a second ON line or as an OFF line.
  host.posted_commands = {505, 110, 505};
  EXPECT_EQ(run_program(host, {(folder / "wyndra").string()}), 0);
  EXPECT_TRUE(host.quit_requested);
  EXPECT_FALSE(host.window.exists());
  // The command after Exit never runs.
  const auto lines = host.text.lines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "OpenGL Graphics ON"), 1);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "OpenGL Graphics OFF"), 0);
}

// A main window the host cannot make.
class NoWindowHost : public FakeHost {
 public:
  // create() returns nothing, so the failure shows only in the window not existing afterwards; the
  // start has to ask for that itself.
  class Window : public platform::fake::FakeMainWindow {
   public:
    void create(const std::string&, platform::MainWindowEvents&) override {}
  };
  platform::MainWindow& main_window() override { return broken; }
  Window broken;
};

TEST(StartUp, AMainWindowThatCannotBeMadeEndsTheStartWithAFailure) {
  ScratchFolder folder;
  NoWindowHost host;
  EXPECT_NE(run_program(host, {(folder / "wyndra").string()}), 0);
  ASSERT_FALSE(host.dialog_host.boxes.empty());
  // Only the last box is checked, so other messages may come before it.
  EXPECT_EQ(host.dialog_host.boxes.back().text, "Error initializing Wyndra");
  EXPECT_EQ(host.dialog_host.boxes.back().caption, "Error");
  EXPECT_EQ(host.dialog_host.boxes.back().icon, platform::BoxIcon::none);
}

// The value is matched in either case, but the switch itself only in lower case. A switch with no
// value or an unknown unit is ignored, leaving MM and writing nothing. Of two valid switches the
// first wins: mm then inch stays MM. An 81-character value is passed over, and the /units inch
// after it still counts.
TEST(StartUp, TheUnitsSwitch) {
  struct Case {
    std::vector<std::string> switches;
    bool inch;
    std::vector<std::string> written;
  } cases[] = {
      {{"/units", "inch"}, true, {"Units set from comamnd line:", "$LEN_UNIT_NAME=INCH"}},
      {{"/units", "INCH"}, true, {"Units set from comamnd line:", "$LEN_UNIT_NAME=INCH"}},
      {{"/units", "Mm"}, false, {"Units set from comamnd line:", "$LEN_UNIT_NAME=MM"}},
      {{"/UNITS", "inch"}, false, {}},
      {{"x", "/units"}, false, {}},
      {{"/units", "cm"}, false, {}},
      {{"/units", "mm", "/units", "inch"},
       false,
       {"Units set from comamnd line:", "$LEN_UNIT_NAME=MM"}},
      {{"/units", std::string(81, 'i'), "/units", "inch"},
       true,
       {"Units set from comamnd line:", "$LEN_UNIT_NAME=INCH"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.switches));
    FakeHost host;
    Session session(host);
    // startup_init reads the arguments from the session, so they are put there directly, with the
    // program name ahead of the switches.
    session.program.arguments = {"wyndra"};
    session.program.arguments.insert(session.program.arguments.end(), c.switches.begin(),
                                     c.switches.end());
    startup_init(session);
    EXPECT_EQ(session.program.inch_units, c.inch);
    EXPECT_EQ(session.program.length_unit_name, c.inch ? "INCH" : "MM");
    EXPECT_EQ(host.text.lines(), c.written);
  }
}

TEST(StartUp, DefaultsOfTheSubsystems) {
  FakeHost host;
  Session session(host);
  startup_init(session);
  EXPECT_EQ(session.program.about_text, "Wyndra       9.31");
  // Compared exactly with this 15-digit value. A full-precision pi differs from it by about 3e-15,
  // which a double can tell apart, so swapping one in fails here.
  EXPECT_EQ(session.program.pi_value, 3.14159265358979);
  EXPECT_EQ(session.graphics.mandrel_colour, platform::rgb(255, 0, 0));
  EXPECT_EQ(session.graphics.envelope_colour, platform::rgb(0, 0, 255));
  EXPECT_EQ(session.graphics.colour_table[7], platform::rgb(128, 0, 0));
  EXPECT_EQ(session.graphics.colour_table[16], platform::rgb(255, 255, 0));
  EXPECT_EQ(session.graphics.clip_x_plane1, -5.0);
  EXPECT_EQ(session.graphics.clip_x_plane2, 5.0);
  // One element more than the capacity, so that kPathCapacity itself is a valid index.
  EXPECT_EQ(session.payout.path_xyz.size(), static_cast<std::size_t>(kPathCapacity) + 1);
}

TEST(StartUp, TheUserNameComesFromTheSystemOrIsUnknown) {
  // The longest name accepted. One character more, 80 in all, is not cut short but replaced as a
  // whole by unknown_user, as are empty and blank names.
  const std::string longest(79, 'u');
  struct Case {
    std::string from_system;
    std::string user_name;
  } cases[] = {{"winder", "winder"},
               {longest, longest},
               {longest + "u", "unknown_user"},
               {"", "unknown_user"},
               {"   ", "unknown_user"}};
  for (const auto& c : cases) {
    ScratchFolder folder;
    FakeHost host;
    host.sys.user = c.from_system;
    Session session(host);
    MainWindowProcedure procedure(session);
    ASSERT_EQ(start_program(session, {(folder / "wyndra").string()}, procedure), 0);
    EXPECT_EQ(session.program.user_name, c.user_name);
  }
}

TEST(StartUp, WindowsArePlacedOnTheScreenAndTheClientAreaIsKept) {
  ScratchFolder folder;
  FakeHost host;
  // Set before the start, which places the windows. The scratch folder has no winpos.txt, so the
  // positions follow from the screen size: the text window ends at 480, the main window begins at
  // 499, and both stop at 1069 of 1080.
  host.sys.screen = {1920, 1080};
  Session session(host);
  MainWindowProcedure procedure(session);
  ASSERT_EQ(start_program(session, {(folder / "wyndra").string()}, procedure), 0);
  EXPECT_EQ(host.sys.rects.at(platform::WindowId::main), (platform::Rect{499, 0, 1900, 1069}));
  EXPECT_EQ(host.sys.rects.at(platform::WindowId::text), (platform::Rect{0, 0, 480, 1069}));

  // A size event carries only width and height; the stored client rectangle begins at 0, 0.
  host.window.events()->on_size(640, 480);
  EXPECT_EQ(session.program.window.client_rect, (platform::Rect{0, 0, 640, 480}));
}

}  // namespace
}  // namespace wyndra
