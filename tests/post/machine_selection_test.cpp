/*
 * Checks how a machine configuration file is chosen and how its settings decide which machine
 * types the "NC Post-Process" menu offers. Mode 0 of select_machine_file takes a named file or
 * runs the start-up search, and mode 1 asks the user through the file chooser. The outcome is read
 * back from the session: the machine name, the file path and the menu items. The fake host
 * supplies queued chooser and dialog answers and records requests, messages and started programs,
 * so an answer must be queued before the call that needs it.
 */
#include "post/machine_selection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "post/machine_type_menu.h"
#include "post/machine_types.h"
#include "post_fixture.h"
#include "shell/main_menu.h"

namespace wyndra {
namespace {

using testing::PostFixture;

// Ends in a line break so that a case's settings can be appended as lines of their own. With
// nothing appended it allows the full list of types.
const std::string kSound = "a sound machine\n$CONFIG=SOUND\n";

class MachineSelection : public PostFixture {
 protected:
  // The menu bar as start-up builds it, before any configuration is read.
  void build_menu_without_configuration() {
    // With the flag cleared, build_main_menu goes through menu making and the machine search
    // again, even if the menu was already made.
    session.program.window.main_menu_made = false;
    build_main_menu(session);  // finds nothing; the chooser is cancelled
  }

  // The machine types the "NC Post-Process" menu offers, in menu order.
  std::vector<int> offered_types() const {
    std::vector<int> types;
    const auto& popups = session.program.window.main_menu.popups();
    // A menu bar too short to hold this popup counts as offering nothing, which avoids indexing
    // past its end.
    if (popups.size() <= kNcPostProcessMenu) return types;
    // Commands that give type 0 belong to no machine type and are skipped, so only machine entries
    // reach the list.
    for (const auto& item : popups[kNcPostProcessMenu].items)
      if (const int type = machine_type_of_command(item.command)) types.push_back(type);
    return types;
  }

  bool shown(const std::string& line) const {
    const auto lines = host.text.lines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
};

// Machine types in menu order.
const std::vector<int> kAllTypes{1, 9, 5, 8, 4, 10, 2, 12, 3, 13, 6, 7, 14, 11, 15, 16};

TEST_F(MachineSelection, TheMenuOffersExactlyTheTypesTheConfigurationAllows) {
  build_menu_without_configuration();
  ASSERT_EQ(offered_types(), kAllTypes);
  struct Case {
    std::string settings;
    std::vector<int> offered;
  };
  // A type drops out if its code is switched off or an axis it needs is absent. Missing axes add
  // up: without C and Z only the types in both of those lists remain, which is 1, 9, 5, 8, 4 and
  // 14.
  const Case cases[] = {
      {"", kAllTypes},
      {"$USER-SET-PP-OPT-OFF=[05][12]\n", {1, 9, 8, 4, 10, 2, 3, 13, 6, 7, 14, 11, 15, 16}},
      {"$USER-SET-PP-OPT-OFF=[01][16]\n", {9, 5, 8, 4, 10, 2, 12, 3, 13, 6, 7, 14, 11, 15}},
      // Codes count only where they stand whole: not type 1 here, nor 11 or 17.
      {"$USER-SET-PP-OPT-OFF=[1016]\n", {1, 9, 5, 8, 4, 2, 12, 3, 13, 6, 7, 14, 11, 15}},
      {"$USER-SET-PP-OPT-OFF=[117][110]\n", kAllTypes},
      {"$USER-SET-PP-OPT-OFF=[ 07 ]\n", {1, 9, 5, 8, 4, 10, 2, 12, 3, 13, 6, 14, 11, 15, 16}},
      // No eye yaw (C).
      {"$AX-STATUS-3=0\n", {1, 9, 5, 8, 4, 2, 12, 14}},
      // No vertical axis (Z).
      {"$AX-STATUS-6=0\n", {1, 9, 5, 8, 4, 10, 3, 13, 14, 11, 15}},
      // No eye roll (B).
      {"$AX-STATUS-2=0\n", {1, 9, 5, 8, 10, 16}},
      // A status of -1 still counts as present.
      {"$AX-STATUS-2=-1\n$AX-STATUS-3=0\n$AX-STATUS-6=0\n", {1, 9, 5, 8, 4, 14}},
      {"$AX-STATUS-5=0\n", {1, 9}},
      // A file with errors leaves no axis present: nothing is offered.
      {"$NO-SUCH-KEY=1\n", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings);
    write("machine.sm", kSound + c.settings);
    if (c.offered.empty())  // a file with errors: "View Errors"? No
      host.dialog_host.queue([](platform::Dialog& d) { d.user_click(2); });
    select_machine_file(session, 0, "machine.sm");
    EXPECT_EQ(offered_types(), c.offered);
    // An answer still waiting would mean that the error question never came up.
    EXPECT_EQ(host.dialog_host.pending(), 0u);
  }
  EXPECT_TRUE(host.dialog_host.faults.empty());
}

TEST_F(MachineSelection, StartUpTakesTheMachineSwitchThenDefaultSmThenTheChooser) {
  write("bench.sm", "$CONFIG=BENCH\n");
  write("default.sm", "$CONFIG=DEFAULT\n");
  struct Case {
    std::vector<std::string> switches;
    const char* machine;
  };
  const Case cases[] = {
      {{"/machine", "bench.sm"}, "BENCH"},
      {{"/units", "MM", "/machine", "BENCH.SM"}, "BENCH"},  // found ignoring case
      {{"/machine", path("bench.sm")}, "DEFAULT"},          // appended to the program folder
      {{"/units", "/machine"}, "DEFAULT"},                  // last argument: no switch
      {{"/MACHINE", "bench.sm"}, "DEFAULT"},                // letter case counts
      {{"/machine", "missing.sm"}, "DEFAULT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.switches.back());
    // A loaded machine stops the start-up search, so the flag is cleared to make each case search
    // afresh.
    session.post.machine_loaded = false;
    // Keeps the program name in front and drops the switches of the case before.
    session.program.arguments.resize(1);
    session.program.arguments.insert(session.program.arguments.end(), c.switches.begin(),
                                     c.switches.end());
    select_machine_file(session, 0);
    EXPECT_EQ(session.post.sm.machine_name, c.machine);
    // default.sm is there to fall back on, so the chooser must not open even when the switch names
    // a missing file.
    EXPECT_TRUE(host.files.requests.empty());
  }
  // Empties the text window, since the messages of this one load are compared as a whole.
  host.text = {};
  session.post.machine_loaded = false;
  session.program.arguments = {path("wyndra"), "/machine", "bench.sm"};
  select_machine_file(session, 0);
  EXPECT_EQ(host.text.lines(),
            (std::vector<std::string>{"/machine bench.sm", "sm file=" + path("bench.sm"),
                                      "$NC-NO-CONDENSE=0 option redundant/ignored",
                                      "$LEN_UNIT_NAME=MM", "File Read with No errors"}));
}

TEST_F(MachineSelection, WithNoFileAtStartUpTheChooserAsksAndCancelChangesNothing) {
  // No .sm file has been written and no chooser answer is queued, so the search ends in a
  // cancelled chooser.
  build_menu_without_configuration();
  ASSERT_EQ(host.files.requests.size(), 1u);
  EXPECT_EQ(host.files.requests[0].start_folder, session.program.program_folder);
  EXPECT_FALSE(session.post.machine_loaded);
  EXPECT_EQ(session.post.machine_file_path, "");
  EXPECT_EQ(session.post.sm.axis_present, (std::array<int, 6>{}));
  EXPECT_EQ(offered_types(), kAllTypes);

  write("chosen.sm", "$CONFIG=CHOSEN\n$AX-STATUS-6=0\n");
  host.files.queue(path("chosen.sm"));
  session.program.window.main_menu_made = false;
  build_main_menu(session);
  EXPECT_EQ(session.post.sm.machine_name, "CHOSEN");
  EXPECT_EQ(session.post.machine_file_path, path("chosen.sm"));
}

TEST_F(MachineSelection, SelectWindingMachineAlwaysAsksAndKeepsAllOnCancel) {
  write("default.sm", "$CONFIG=DEFAULT\n");
  write("other.sm", "$CONFIG=OTHER\n$USER-SET-PP-OPT-OFF=[06]\n");
  build_main_menu(session);
  ASSERT_EQ(session.post.sm.machine_name, "DEFAULT");
  ASSERT_TRUE(host.files.requests.empty());

  // The chooser opens although default.sm exists and a machine is already loaded.
  select_machine_file(session, 1);  // cancelled
  EXPECT_EQ(host.files.requests.size(), 1u);
  EXPECT_EQ(session.post.machine_file_path, path("default.sm"));
  EXPECT_EQ(offered_types(), kAllTypes);

  host.files.queue(path("other.sm"));
  select_machine_file(session, 1);
  EXPECT_EQ(session.post.sm.machine_name, "OTHER");
  const std::vector<int> without_6{1, 9, 5, 8, 4, 10, 2, 12, 3, 13, 7, 14, 11, 15, 16};
  EXPECT_EQ(offered_types(), without_6);

  // A menu rebuild in start-up mode keeps the machine the user chose.
  select_machine_file(session, 0);
  // default.sm is still in the folder, so a repeated search would have brought back DEFAULT and
  // type 6.
  EXPECT_EQ(session.post.sm.machine_name, "OTHER");
  EXPECT_EQ(offered_types(), without_6);
}

TEST_F(MachineSelection, AFileThatCannotBeOpenedLeavesConfigurationAndPathAlone) {
  write("default.sm", "$CONFIG=DEFAULT\n$USER-SET-PP-OPT-OFF=[02]\n");
  build_main_menu(session);
  // This list already lacks type 2, so a menu reset to the full list would show up as a
  // difference.
  const auto before = offered_types();
  select_machine_file(session, 0, "nowhere.sm");
  // The path is reported before the file is opened. As the last line, it shows that no reading
  // messages followed.
  EXPECT_EQ(host.text.lines().back(), "sm file=" + path("nowhere.sm"));
  EXPECT_EQ(session.post.machine_file_path, path("default.sm"));
  EXPECT_EQ(session.post.sm.machine_name, "DEFAULT");
  EXPECT_EQ(offered_types(), before);
}

TEST_F(MachineSelection, ErrorsWarnAndOfferTheLogInTheEditor) {
  write("bad.sm", "$NO-SUCH-KEY=1\n");
  // The editor setting carries an argument: it must be split at the space into separate words,
  // with the log path added last.
  host.sys.env["EDITOR"] = "vi -R";
  host.dialog_host.queue([](platform::Dialog& d) { d.user_click(3); });  // "View Errors": Yes
  select_machine_file(session, 0, "bad.sm");
  ASSERT_EQ(host.dialog_host.boxes.size(), 1u);
  EXPECT_EQ(host.dialog_host.boxes[0].text,
            "NC Post Proc. options not avialable because of config errors");
  EXPECT_EQ(host.sys.beeps.size(), 1u);
  ASSERT_EQ(host.process_host.started.size(), 1u);
  EXPECT_EQ(host.process_host.started[0],
            (std::vector<std::string>{"vi", "-R", session.program.log_path}));

  // With EDITOR unset the log goes to xdg-open instead.
  host.sys.env.clear();
  host.dialog_host.queue([](platform::Dialog& d) { d.user_click(3); });
  select_machine_file(session, 0, "bad.sm");
  EXPECT_EQ(host.process_host.started.back(),
            (std::vector<std::string>{"xdg-open", session.program.log_path}));
}

TEST(MachineTypes, RequiredAxesFollowTheTypeTable) {
  platform::fake::FakeHost host;
  Session session(host);
  // The flags run in the order A, X, Y, Z, B, C, which differs from the key numbers in the file:
  // $AX-STATUS-2 is B, the fifth flag. Type 9 needs only A and X, which is why it stays on offer
  // when $AX-STATUS-5 takes Y away.
  EXPECT_EQ(ipp_required_axes(session, 9), (AxisFlags{1, 1, 0, 0, 0, 0}));
  EXPECT_EQ(ipp_required_axes(session, 16), (AxisFlags{1, 1, 1, 1, 0, 1}));
  EXPECT_EQ(ipp_required_axes(session, 6), (AxisFlags{1, 1, 1, 1, 1, 1}));
  EXPECT_EQ(ipp_required_axes(session, 11), (AxisFlags{1, 1, 1, 0, 1, 1}));
  // A machine without eye roll runs these six types and no other.
  std::vector<int> usable;
  for (int type = 1; type <= 16; ++type)
    if (machine_has_required_axes({1, 1, 1, 1, 0, 1}, type)) usable.push_back(type);
  // The same six types as the menu offers for $AX-STATUS-2=0, here in number order rather than
  // menu order.
  EXPECT_EQ(usable, (std::vector<int>{1, 5, 8, 9, 10, 16}));
  // Earlier tests in the same process may have started GL threads: re-execute
  // rather than fork a copy of them.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Type 17 lies past the last type and ends the process with code 3, so the call has to run in a
  // child process.
  EXPECT_EXIT(ipp_required_axes(session, 17), ::testing::ExitedWithCode(3), "");
}

}  // namespace
}  // namespace wyndra
