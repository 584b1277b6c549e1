#include "../support/choice_buttons.h"
#include "shell/menu_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <new>
#include <set>
#include <stdexcept>
#include <string>

#include "../support/started_program.h"
#include "base/higher_layers.h"
#include "graphics/gl/gl_window.h"
#include "graphics/graphics_commands.h"
#include "graphics/views2d/paused_drawing.h"
#include "post/machine_type_menu.h"

namespace wyndra {
namespace {

using testing::ScratchFolder;
using testing::StartedProgram;

constexpr std::string_view kUnavailable = " is not available in this version";

void with_default_machine(const ScratchFolder& folder) {
  ScratchFolder::write(
      folder / "default.sm",
      ScratchFolder::read(std::string(WYNDRA_TEST_DATA_DIR) + "/../../data/program/default.sm"));
}

bool answered_unavailable(const StartedProgram& program) {
  for (const auto& line : program.lines())
    if (line.size() > kUnavailable.size() && line.ends_with(kUnavailable)) return true;
  return false;
}

void answer_question(StartedProgram& program, int button) {
  program.host.dialog_host.queue([button](platform::Dialog& d) { d.user_click(button); });
}

// What a command does that is carried out in this version; every other
// command gives the plain "not available" answer of its subsystem.
struct Carried {
  std::function<void(StartedProgram&)> prepare;
  std::function<void(StartedProgram&)> check;
};

std::map<int, Carried> carried_commands() {
  std::map<int, Carried> carried;
  // Without a material database anywhere: said, and no dialog.
  carried[103] = {{}, [](StartedProgram& p) {
                    EXPECT_TRUE(p.wrote("Error opening Install Folder database"));
                    EXPECT_TRUE(p.host.dialog_host.shown.empty());
                  }};
  // The path commands ask for their mandrel or fibre path file; the user
  // cancels, and nothing starts.
  const Carried asks_for_a_file{{}, [](StartedProgram& p) {
                                  EXPECT_EQ(p.host.files.requests.size(), 1u);
                                  EXPECT_FALSE(p.host.files.requests[0].save);
                                  EXPECT_TRUE(p.host.dialog_host.modeless.empty());
                                  EXPECT_FALSE(answered_unavailable(p));
                                }};
  for (int id : {104, 106, 107, 504}) carried[id] = asks_for_a_file;
  carried[105] = {[](StartedProgram& p) { answer_question(p, testing::kNoButton); },
                  [](StartedProgram& p) {
                    EXPECT_EQ(p.host.dialog_host.shown, std::vector<int>{109});
                    EXPECT_EQ(p.host.files.requests.size(), 1u);
                    EXPECT_FALSE(answered_unavailable(p));
                  }};
  // New Mandrel: the editor on empty tables, closed at once: no row, so no
  // mandrel file to write and no name asked for. Mandrel Edit: the file to edit asked for
  // first, and no editor without one.
  carried[101] = {
      [](StartedProgram& p) {
        p.host.dialog_host.queue([](platform::Dialog& d) { d.user_click(platform::id_ok); });
      },
      [](StartedProgram& p) {
        EXPECT_EQ(p.host.dialog_host.shown, std::vector<int>{103});
        EXPECT_TRUE(p.host.files.requests.empty());
        EXPECT_EQ(p.session.program.display_mode, 1);
      }};
  carried[102] = {{}, [](StartedProgram& p) {
                    EXPECT_EQ(p.host.files.requests.size(), 1u);
                    EXPECT_TRUE(p.host.dialog_host.shown.empty());
                  }};
  // The imports ask for their drawing or mesh first; a cancel imports nothing.
  for (const auto& import : {std::pair{501, "DXF Cad Files"}, {511, "STL File"}})
    carried[import.first] = {{}, [caption = std::string(import.second)](StartedProgram& p) {
                               ASSERT_EQ(p.host.files.requests.size(), 1u);
                               ASSERT_FALSE(p.host.files.requests[0].filters.empty());
                               EXPECT_EQ(p.host.files.requests[0].filters[0].caption, caption);
                               EXPECT_TRUE(p.host.dialog_host.shown.empty());
                             }};
  carried[110] = {{}, [](StartedProgram& p) {
                    EXPECT_FALSE(p.host.window.exists());
                    EXPECT_TRUE(p.host.quit_requested);
                  }};
  carried[320] = {{}, [](StartedProgram& p) { EXPECT_TRUE(p.wrote("Error opening file >")); }};
  // The Formwiz designs of this version show their parameter sheet; leaving
  // it generates nothing and opens nothing.
  for (int id : {302, 303, 304, 305, 308, 309, 310, 312, 313, 318, 319})
    carried[id] = {
        [](StartedProgram& p) {
          p.host.dialog_host.queue([](platform::Dialog& d) { d.user_click(platform::id_cancel); });
        },
        [](StartedProgram& p) {
          EXPECT_EQ(p.host.dialog_host.shown, std::vector<int>{171});
          EXPECT_TRUE(p.host.dialog_host.boxes.empty());
        }};
  // The multi-hoop designs show their dialog; Cancel asks whether to save
  // (No) and generates nothing. The multi-layer pipe's dialog ends with Exit.
  for (int id : {306, 311})
    carried[id] = {[](StartedProgram& p) {
                     p.host.dialog_host.queue([](platform::Dialog& d) { d.user_click(2); });
                     answer_question(p, testing::kNoButton);
                   },
                   [](StartedProgram& p) {
                     EXPECT_EQ(p.host.dialog_host.shown, (std::vector<int>{213, 109}));
                     EXPECT_TRUE(p.host.dialog_host.boxes.empty());
                   }};
  // The vessel with end caps shows its dialog; Exit ends the command.
  carried[301] = {[](StartedProgram& p) {
                    p.host.dialog_host.queue([](platform::Dialog& d) { d.user_click(2); });
                  },
                  [](StartedProgram& p) {
                    EXPECT_EQ(p.host.dialog_host.shown, std::vector<int>{175});
                    EXPECT_TRUE(p.host.dialog_host.boxes.empty());
                  }};
  carried[307] = {[](StartedProgram& p) {
                    p.host.dialog_host.queue([](platform::Dialog& d) { d.user_click(2); });
                  },
                  [](StartedProgram& p) {
                    EXPECT_EQ(p.host.dialog_host.shown, std::vector<int>{215});
                    EXPECT_TRUE(p.host.dialog_host.boxes.empty());
                  }};
  // The spar options, closed with Cancel: the design ends there.
  carried[317] = {[](StartedProgram& p) {
                    p.host.dialog_host.queue([](platform::Dialog& d) { d.user_click(2); });
                  },
                  [](StartedProgram& p) {
                    EXPECT_EQ(p.host.dialog_host.shown, std::vector<int>{143});
                    EXPECT_TRUE(p.host.dialog_host.boxes.empty());
                  }};
  // The pipe reducer's dialog ends with Exit; "Automated Axsym" asks for its
  // parameter file.
  carried[315] = {[](StartedProgram& p) {
                    p.host.dialog_host.queue([](platform::Dialog& d) { d.user_click(2); });
                  },
                  [](StartedProgram& p) {
                    EXPECT_EQ(p.host.dialog_host.shown, std::vector<int>{214});
                    EXPECT_TRUE(p.host.dialog_host.boxes.empty());
                  }};
  carried[321] = {{}, [](StartedProgram& p) {
                    ASSERT_EQ(p.host.files.requests.size(), 1u);
                    EXPECT_TRUE(p.wrote("No file name specified"));
                  }};
  // The edge winding asks for its mandrel file first; cancelled, it ends.
  carried[316] = {{}, [](StartedProgram& p) {
                    EXPECT_EQ(p.host.files.requests.size(), 1u);
                    EXPECT_TRUE(p.wrote("Edge Winding entered"));
                    EXPECT_EQ(p.session.program.display_mode, 0);
                  }};
  carried[314] = {{}, [](StartedProgram& p) {  // "Silo Winding Parametric" has no design
                    EXPECT_TRUE(p.lines().empty());
                    EXPECT_TRUE(p.host.dialog_host.shown.empty());
                  }};
  // The viewers ask for a payout file or a control file; cancelled, they
  // show nothing and leave the display as it was.
  for (const auto& entry :
       {std::pair{108, "Payout Path Files"}, {109, "Winding Combination Files"}})
    carried[entry.first] = {{}, [filter = std::string(entry.second)](StartedProgram& p) {
                              ASSERT_EQ(p.host.files.requests.size(), 1u);
                              ASSERT_FALSE(p.host.files.requests[0].filters.empty());
                              EXPECT_EQ(p.host.files.requests[0].filters[0].caption, filter);
                              EXPECT_EQ(p.session.graphics.views2d.view_panel_window, nullptr);
                              EXPECT_NE(p.session.program.display_mode, 4);
                            }};
  carried[322] = {{}, [](StartedProgram& p) {
                    EXPECT_EQ(p.host.files.requests.size(), 1u);
                    EXPECT_TRUE(p.wrote("No file name specified"));
                  }};
  // The tee workbench and the duct dialog open and close; the cam asks for
  // its parameter file.
  for (const std::array<int, 2> command : {std::array{323, 212}, std::array{325, 216}}) {
    const int dialog = command[1];
    carried[command[0]] = {
        [](StartedProgram& p) {
          p.host.dialog_host.queue([](platform::Dialog& d) { d.user_click(platform::id_cancel); });
        },
        [dialog](StartedProgram& p) {
          EXPECT_EQ(p.host.dialog_host.shown, std::vector<int>{dialog});
        }};
  }
  carried[326] = {{}, [](StartedProgram& p) {
                    EXPECT_EQ(p.host.files.requests.size(), 1u);
                    EXPECT_FALSE(std::filesystem::exists(p.folder / "cam.mnd"));
                  }};
  carried[324] = {
      {}, [](StartedProgram& p) { EXPECT_TRUE(std::filesystem::exists(p.folder / "LANG1.TXT")); }};
  // The default machine configures no NC transfer.
  carried[401] = {{}, [](StartedProgram& p) {
                    EXPECT_TRUE(p.wrote("No transfer mode configured"));
                    EXPECT_TRUE(p.host.process_host.started.empty());
                  }};
  // Both editors of dialog 123, left with Escape.
  for (int id : {402, 403})
    carried[id] = {[](StartedProgram& p) {
                     p.host.dialog_host.queue([](platform::Dialog& d) {
                       d.command(platform::id_cancel, platform::notify::clicked);
                     });
                   },
                   [](StartedProgram& p) {
                     EXPECT_EQ(p.host.dialog_host.shown, std::vector<int>{123});
                     EXPECT_FALSE(answered_unavailable(p));
                   }};
  carried[404] = {{}, [](StartedProgram& p) {
                    ASSERT_EQ(p.host.files.requests.size(), 1u);
                    EXPECT_TRUE(p.wrote("No file name specified"));
                  }};
  carried[4041] = {
      [](StartedProgram& p) {
        p.host.dialog_host.queue([](platform::Dialog& d) { d.user_click(platform::id_cancel); });
      },
      [](StartedProgram& p) { EXPECT_EQ(p.host.dialog_host.shown, std::vector<int>{117}); }};
  // The post-processor checks the machine's axes, then asks for its input.
  for (int id = 405; id <= 420; ++id)
    carried[id] = {{}, [](StartedProgram& p) {
                     EXPECT_TRUE(p.wrote("Active winding machine setup >"));
                     ASSERT_EQ(p.host.files.requests.size(), 1u);
                     ASSERT_FALSE(p.host.files.requests[0].filters.empty());
                     EXPECT_EQ(p.host.files.requests[0].filters[0].caption,
                               "Post-Proc. input Files");
                   }};
  // The stress calculators end when no material database can be found.
  for (int id : {502, 503})
    carried[id] = {{}, [](StartedProgram& p) {
                     EXPECT_TRUE(p.wrote("Error opening Install Folder database"));
                     EXPECT_TRUE(p.host.dialog_host.shown.empty());
                   }};
  carried[505] = {{}, [](StartedProgram& p) {
                    EXPECT_TRUE(p.wrote("OpenGL Graphics ON"));
                    EXPECT_EQ(p.session.program.opengl_on, 1);
                  }};
  carried[506] = {{}, [](StartedProgram& p) {
                    EXPECT_EQ(p.host.files.requests.size(), 1u);
                    EXPECT_TRUE(p.wrote("No file name specified"));
                  }};
  carried[507] = {
      [](StartedProgram& p) {
        p.host.dialog_host.queue([](platform::Dialog& d) { d.user_click(platform::id_cancel); });
      },
      [](StartedProgram& p) { EXPECT_EQ(p.host.dialog_host.shown, std::vector<int>{159}); }};
  carried[509] = {
      {}, [](StartedProgram& p) { EXPECT_TRUE(std::filesystem::exists(p.folder / "winpos.txt")); }};
  carried[510] = {[](StartedProgram& p) {
                    ScratchFolder::write(p.folder / "winpos.txt", " 10 20 300 400\n 1 2 30 40\n");
                  },
                  [](StartedProgram& p) {
                    EXPECT_EQ(p.host.sys.rects.at(platform::WindowId::main),
                              (platform::Rect{10, 20, 300, 400}));
                  }};
  // No inch conversion, no list file, then the MCL file chooser is cancelled.
  carried[513] = {[](StartedProgram& p) {
                    answer_question(p, testing::kNoButton);
                    answer_question(p, testing::kNoButton);
                  },
                  [](StartedProgram& p) {
                    EXPECT_EQ(p.host.dialog_host.shown, (std::vector<int>{109, 109}));
                    ASSERT_EQ(p.host.files.requests.size(), 1u);
                    EXPECT_EQ(p.host.files.requests[0].filters[0].caption, "Entec MCL format File");
                  }};
  carried[601] = {[](StartedProgram& p) {
                    ScratchFolder::write(p.folder / "help/html/contents.htm", "<html/>");
                  },
                  [](StartedProgram& p) {
                    ASSERT_EQ(p.host.process_host.started.size(), 1u);
                    EXPECT_EQ(p.host.process_host.started[0].back(),
                              (p.folder / "help/html/contents.htm").string());
                  }};
  carried[602] = {{}, [](StartedProgram& p) {
                    ASSERT_EQ(p.host.dialog_host.boxes.size(), 1u);
                    EXPECT_EQ(p.host.dialog_host.boxes[0].text, "Wyndra       9.31");
                    EXPECT_EQ(p.host.dialog_host.boxes[0].caption, "About Wyndra");
                    EXPECT_EQ(p.host.dialog_host.boxes[0].icon, platform::BoxIcon::information);
                  }};
  carried[603] = {{}, [](StartedProgram& p) {
                    EXPECT_EQ(p.host.web.requests.size(), 1u);
                    EXPECT_TRUE(p.wrote("Error reaching wyndra.example"));
                  }};
  carried[604] = {[](StartedProgram& p) { answer_question(p, testing::kYesButton); },
                  [](StartedProgram& p) { EXPECT_EQ(p.session.program.web_help, 1); }};
  carried[605] = {{}, [](StartedProgram& p) {
                    EXPECT_EQ(p.host.window.menu().popups().size(), 5u);
                    EXPECT_TRUE(p.host.files.requests.empty());
                    EXPECT_EQ(p.session.program.catalogue.language_mode, 1);
                  }};
  carried[606] = {{}, [](StartedProgram& p) {
                    EXPECT_EQ(p.host.files.requests.size(), 1u);
                    EXPECT_EQ(p.host.window.menu().popups().size(), 5u);
                  }};
  return carried;
}

TEST(CommandDispatch, EveryCommandReachesItsEntryPoint) {
  const auto carried = carried_commands();
  for (const MenuCommand& command : menu_commands()) {
    SCOPED_TRACE("command " + std::to_string(command.id) + " " + std::string(command.entry_point));
    StartedProgram program({}, with_default_machine);
    ASSERT_EQ(program.start_status, 0);
    std::filesystem::current_path(program.folder.path());
    program.clear_output();
    const int menu_updates = program.host.window.menu_updates;
    const auto it = carried.find(command.id);
    if (it != carried.end() && it->second.prepare) it->second.prepare(program);

    program.procedure.on_command(command.id);

    if (it != carried.end())
      it->second.check(program);
    else
      EXPECT_TRUE(answered_unavailable(program));
    EXPECT_TRUE(program.host.dialog_host.faults.empty());
    if (command.id == 605 || command.id == 606) {
      EXPECT_GT(program.host.window.menu_updates, menu_updates);
    }
  }
}

TEST(CommandDispatch, TheMenuBarAndTheTableHoldTheSameCommands) {
  StartedProgram program;
  ASSERT_EQ(program.start_status, 0);
  std::set<int> in_menu;
  for (const auto& popup : program.host.window.menu().popups())
    for (const auto& item : popup.items) in_menu.insert(item.command);
  std::set<int> in_table;
  for (const MenuCommand& command : menu_commands()) {
    EXPECT_TRUE(in_table.insert(command.id).second) << "twice: " << command.id;
    EXPECT_FALSE(command.entry_point.empty());
  }
  EXPECT_EQ(in_menu, in_table);
}

TEST(CommandDispatch, MachineTypeCommandsRunThePostProcessorForTheirType) {
  for (const auto& row : kMachineTypeMenu) {
    const MenuCommand* command = find_menu_command(row.command);
    ASSERT_NE(command, nullptr) << row.command;
    EXPECT_EQ(command->entry_point, "postprocess_pay");
    EXPECT_EQ(command->first, row.machine_type) << row.command;
  }
}

TEST(CommandDispatch, FormwizCommandsRunTheirDesignTypes) {
  const std::map<int, int> type_of{{302, 7},  {303, 18}, {304, 4}, {305, 10}, {306, 11},
                                   {307, 19}, {308, 13}, {309, 2}, {310, 1},  {311, 22},
                                   {312, 6},  {313, 8},  {314, 9}, {315, 20}, {316, 12},
                                   {317, 16}, {318, 15}, {319, 21}};
  for (const auto& [id, type_code] : type_of) {
    const MenuCommand* command = find_menu_command(id);
    ASSERT_NE(command, nullptr) << id;
    EXPECT_EQ(command->entry_point, "formwiz_dispatch");
    EXPECT_EQ(command->first, type_code) << id;
  }
}

TEST(CommandDispatch, IdentifiersThatAreNoCommands) {
  StartedProgram program;
  ASSERT_EQ(program.start_status, 0);
  program.clear_output();
  for (int id : {201, 202, 203}) EXPECT_TRUE(dispatch_menu_command(program.session, id));
  for (int id : {0, 111, 300, 327, 508, 512, 607, 4042})
    EXPECT_FALSE(dispatch_menu_command(program.session, id));
  EXPECT_TRUE(program.lines().empty());
  // Only the low 16 bits name the command.
  EXPECT_TRUE(dispatch_menu_command(program.session, (1 << 16) | 505));
  EXPECT_EQ(program.session.program.opengl_on, 1);
}

TEST(CommandDispatch, TheOpenGlSwitchTogglesAndSaysSo) {
  StartedProgram program;
  ASSERT_EQ(program.start_status, 0);
  program.clear_output();
  program.procedure.on_command(505);
  program.procedure.on_command(505);
  EXPECT_EQ(program.session.program.opengl_on, 0);
  EXPECT_EQ(program.lines(),
            (std::vector<std::string>{"OpenGL Graphics ON", "OpenGL Graphics OFF"}));
}

// What a library may throw from inside a command (here from the question the
// command asks) stops that command alone: it is logged with the command, the
// user is told, and the next command runs as usual.
TEST(CommandDispatch, AnExceptionStopsItsCommandAndTheSessionGoesOn) {
  struct Case {
    std::string name;
    std::function<void()> raise;
    std::string what;
  } cases[] = {
      {"length_error", [] { throw std::length_error("vector too long"); }, "vector too long"},
      {"bad_alloc", [] { throw std::bad_alloc(); }, std::bad_alloc().what()},
      {"not a std exception", [] { throw 42; }, "an unknown exception"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StartedProgram program;
    ASSERT_EQ(program.start_status, 0);
    program.clear_output();
    program.host.dialog_host.queue([&c](platform::Dialog&) { c.raise(); });

    program.procedure.on_command(604);

    const std::string said = "Command 604 (web_help) failed and was stopped (" + c.what + ")";
    ASSERT_EQ(program.host.dialog_host.boxes.size(), 1u);
    EXPECT_TRUE(program.host.dialog_host.boxes[0].text.starts_with(said))
        << program.host.dialog_host.boxes[0].text;
    ASSERT_FALSE(program.lines().empty());
    EXPECT_TRUE(program.lines().back().starts_with(said));
    EXPECT_NE(ScratchFolder::read(program.session.program.log_path)
                  .find("Command 604 (web_help) stopped by an exception: " + c.what),
              std::string::npos);

    answer_question(program, testing::kYesButton);
    program.procedure.on_command(604);
    EXPECT_EQ(program.session.program.web_help, 1);
    EXPECT_TRUE(program.host.dialog_host.faults.empty());
  }
}

// A modeless dialog's handler runs outside any command: what it throws comes
// to the program through the host, which reports it as a failed command is.
TEST(CommandDispatch, AModelessDialogsExceptionIsReportedAndTheSessionGoesOn) {
  StartedProgram program;
  ASSERT_EQ(program.start_status, 0);
  program.clear_output();
  auto& host = program.host.dialog_host;
  ASSERT_TRUE(host.on_dialog_failure);
  host.on_dialog_failure(platform::Dialog(150, "Path Tool"),
                         std::make_exception_ptr(std::length_error("vector too long")));

  const std::string said = "Dialog 150 (Path Tool) failed and was stopped (vector too long)";
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_TRUE(host.boxes[0].text.starts_with(said)) << host.boxes[0].text;
  EXPECT_NE(ScratchFolder::read(program.session.program.log_path)
                .find("Dialog 150 (Path Tool) stopped by an exception: vector too long"),
            std::string::npos);
  answer_question(program, testing::kYesButton);
  program.procedure.on_command(604);
  EXPECT_EQ(program.session.program.web_help, 1);
}

// A drawing of the main window that asks a question at its first pause.
DrawingTask asking_drawing() {
  co_yield DrawingPause{.kind = DrawingPause::Kind::question, .message = 702};
}

// The 3D window's keys and mouse and the tasks posted to the main window run
// outside any command, from the host's event loop: what they throw meets the
// same last-resort catch as a command, and the session goes on.
TEST(CommandDispatch, WindowEventsAndPostedTasksMeetTheSameLastResortCatch) {
  StartedProgram program;
  ASSERT_EQ(program.start_status, 0);
  Session& session = program.session;
  auto& host = program.host;
  advanced_graphics_build(session, 0);
  ASSERT_TRUE(gl_window_open(session));
  program.clear_output();
  const auto reported = [&](const std::string& which) {
    const std::string said = which + " failed and was stopped (vector too long)";
    const bool shown = std::any_of(host.dialog_host.boxes.begin(), host.dialog_host.boxes.end(),
                                   [&](const auto& b) { return b.text.starts_with(said); });
    const bool logged =
        ScratchFolder::read(session.program.log_path)
            .find(which + " stopped by an exception: vector too long") != std::string::npos;
    host.dialog_host.boxes.clear();
    return shown && logged;
  };
  const auto raise = [](const auto&...) { throw std::length_error("vector too long"); };

  // H shows help with the browser, whose start fails.
  session.program.web_help = 1;
  host.process_host.on_start = raise;
  host.gl.on_char('H');
  EXPECT_TRUE(reported("The 3D window's key handling"));
  host.process_host.on_start = nullptr;
  host.gl.on_char('H');
  EXPECT_EQ(host.process_host.started.size(), 1u);

  // A double click while paused hands the point to the dialog that asked
  // for it, which fails.
  auto asking = std::make_shared<platform::Dialog>(169, "Start Position");
  asking->on_command = raise;
  session.graphics.gl3d.frame.gl_pick_window = asking;
  session.graphics.gl3d.frame.gl_pick_command = 1001;
  session.graphics.gl3d.playback.playback_mode = 2;
  host.gl.on_double_click(10, 10);
  EXPECT_TRUE(reported("The 3D window's pick"));
  EXPECT_TRUE(gl_window_open(session));

  // A drawing's question, taken up from the message loop, fails.
  start_paused_drawing(session, asking_drawing());
  host.dialog_host.queue(raise);
  host.window.run_posted_tasks();
  EXPECT_TRUE(reported("The drawing in the main window"));
  EXPECT_FALSE(paused_drawing_running(session));

  // Any task posted to the main window meets the catch by being posted,
  // and the tasks after it still run.
  bool later_ran = false;
  host.window.post_task(0, "The test's task", raise);
  host.window.post_task(0, "The test's next task", [&] { later_ran = true; });
  host.window.run_posted_tasks();
  EXPECT_TRUE(reported("The test's task"));
  EXPECT_TRUE(later_ran);

  // The session goes on: a command runs as usual.
  answer_question(program, testing::kYesButton);
  program.procedure.on_command(604);
  EXPECT_EQ(session.program.web_help, 1);
}

}  // namespace
}  // namespace wyndra
