// "Transfer NC To Winder" through the scripted host: which program starts,
// with which arguments, in which folder, and only after the user agrees.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../support/choice_buttons.h"
#include "post/post_commands.h"
#include "post/transfer/nc_transfer.h"
#include "post_fixture.h"

namespace wyndra::testing {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using Args = std::vector<std::string>;

// Checks how a command line is split into arguments, and how a transfer asks, starts a program and
// reports, with a scripted host in place of real dialogs and processes. A transfer test puts mode,
// program and command line into the session, queues the answers it expects to need, and calls
// transfer_nc_program. It then reads what the host recorded: text lines, message boxes, file
// requests, started programs and their folders. Answers have to be queued before the call, because
// the dialogs are answered while it runs.
struct SplitCase {
  std::string line;
  Args args;
};

// Quotes join blanks into an argument and are themselves dropped, even in mid-word: name="a b"c
// gives the single argument name=a bc. An empty pair of quotes still counts as an argument, and a
// quote left open runs to the end of the line. Variables, wildcards and backticks come back as
// typed.
TEST(CommandLine, SplitsAtBlanksKeepsQuotedGroupsExpandsNothing) {
  const SplitCase cases[] = {
      {"", {}},
      {"   ", {}},
      {"-p /dev/ttyS0  -b 9600", {"-p", "/dev/ttyS0", "-b", "9600"}},
      {"\"C:/NC files/part.prg\" -x", {"C:/NC files/part.prg", "-x"}},
      {"name=\"a b\"c", {"name=a bc"}},
      {"\"\" x", {"", "x"}},
      {"$HOME *.prg ; rm -rf ~ `id` $(id)",
       {"$HOME", "*.prg", ";", "rm", "-rf", "~", "`id`", "$(id)"}},
      {"\"open quote a", {"open quote a"}},
  };
  for (const SplitCase& c : cases) EXPECT_EQ(split_command_line(c.line), c.args) << c.line;
}

class NcTransferTest : public PostFixture {
 protected:
  void configure(int mode, std::string program, std::string command_line) {
    session.post.sm.nc_transfer_mode = mode;
    session.post.sm.nc_transfer_prg = std::move(program);
    session.post.sm.nc_transfer_cmd_ln = std::move(command_line);
  }
  // Queues one click for a dialog that has yet to open. The button is captured by value, since the
  // click happens after this function has returned.
  void answer(int button) {
    host.dialog_host.queue([button](platform::Dialog& d) { d.user_click(button); });
  }
  std::vector<std::string> boxes() const {
    std::vector<std::string> texts;
    for (const auto& box : host.dialog_host.boxes) texts.push_back(box.text);
    return texts;
  }
  std::string cwd() const { return std::filesystem::current_path().string(); }
};

// Program and arguments are filled in, so only the mode can be what stops the transfer. No answer
// is queued because no dialog may open.
TEST_F(NcTransferTest, ModeZeroSaysSoAndStartsNothing) {
  configure(0, "/usr/bin/dnc", "-p 1");
  transfer_nc_program(session);
  EXPECT_THAT(host.text.lines(), Contains("No transfer mode configured"));
  EXPECT_TRUE(host.dialog_host.shown.empty());
  EXPECT_TRUE(host.files.requests.empty());
  EXPECT_TRUE(host.process_host.started.empty());
}

// Modes other than 0 and 1, even a negative one, go to the question without asking for a file.
// Blanks after the program name and the command line are trimmed.
TEST_F(NcTransferTest, OtherModesStartTheConfiguredProgramAfterConfirmation) {
  for (const int mode : {2, 7, -1}) {
    // Starts pile up in the host, so the list is emptied for the count of one to hold in each
    // round.
    host.process_host.started.clear();
    configure(mode, "/opt/dnc/send  ", "-port \"/dev/tty S0\" -baud 9600   ");
    answer(testing::kYesButton);
    transfer_nc_program(session);
    EXPECT_TRUE(host.files.requests.empty()) << mode;
    ASSERT_EQ(host.process_host.started.size(), 1u) << mode;
    EXPECT_EQ(host.process_host.started[0],
              (Args{"/opt/dnc/send", "-port", "/dev/tty S0", "-baud", "9600"}));
    EXPECT_EQ(host.process_host.started_in[0], cwd());
  }
  // The question names the program and its arguments.
  EXPECT_EQ(session.program.catalogue.custom_message_text,
            "Run /opt/dnc/send -port \"/dev/tty S0\" -baud 9600 ?");
  // Arguments are listed from 1, without the program: -port is 1 and the device is 2. The quotes
  // that the question shows are gone here.
  EXPECT_THAT(host.text.lines(), Contains("argument 2: /dev/tty S0"));
}

TEST_F(NcTransferTest, DecliningStartsNothing) {
  configure(2, "/opt/dnc/send", "-x");
  answer(testing::kNoButton);
  transfer_nc_program(session);
  EXPECT_TRUE(host.process_host.started.empty());
  EXPECT_THAT(host.text.lines(), Contains("NC transfer program not started"));
}

TEST_F(NcTransferTest, BlankCommandLinePassesNoArguments) {
  configure(2, "dnc", "    ");
  answer(testing::kYesButton);
  transfer_nc_program(session);
  ASSERT_EQ(host.process_host.started.size(), 1u);
  EXPECT_EQ(host.process_host.started[0], Args{"dnc"});
}

// Mode 1 asks for a file first, and that file's folder becomes the folder the program starts in.
// Cancelling the file dialog does not cancel the transfer: the question still comes, and the
// program starts in the current folder.
TEST_F(NcTransferTest, ModeOneStartsInTheChosenFilesFolderOrWhereItWasAfterCancel) {
  const std::string start = cwd();
  std::filesystem::create_directories(path("cell2"));
  write("cell2/PART.PRG", "%\n");
  configure(1, "dnc", "");
  host.files.queue(std::nullopt);
  answer(testing::kYesButton);
  transfer_nc_program(session);
  ASSERT_EQ(host.files.requests.size(), 1u);
  ASSERT_FALSE(host.files.requests[0].filters.empty());
  EXPECT_EQ(host.files.requests[0].filters[0].caption, "File to transfer to Winder");
  // The semicolon is part of the match, so another pattern must follow *.prg in the same filter.
  EXPECT_THAT(host.files.requests[0].filters[0].patterns, ::testing::HasSubstr("*.prg;"));
  EXPECT_THAT(host.files.requests[0].filters[0].patterns, ::testing::HasSubstr("*.spf"));
  ASSERT_EQ(host.process_host.started.size(), 1u);
  EXPECT_EQ(host.process_host.started_in[0], start);

  host.files.queue(path("cell2/PART.PRG"));
  answer(testing::kYesButton);
  transfer_nc_program(session);
  // The first start is still in the list, so the second one is at index 1.
  ASSERT_EQ(host.process_host.started.size(), 2u);
  EXPECT_EQ(host.process_host.started_in[1], path("cell2"));
}

// Both -1 and 255 count as not found, as a POSIX exit status keeps only eight bits and -1 then
// reads as 255. Status 1 means the program ran and failed by itself, which opens no box.
TEST_F(NcTransferTest, StatusMinusOneIsReportedAsNotFound) {
  struct Case {
    std::string program;
    int status;
    std::vector<std::string> boxes;
  };
  const Case cases[] = {
      {"  /opt/dnc/send ", -1, {"Cannot find /opt/dnc/send"}},
      {"/opt/dnc/send", 255, {"Cannot find /opt/dnc/send"}},
      {"/opt/dnc/send", 1, {}},
      {"/opt/dnc/send", 0, {}},
  };
  for (const Case& c : cases) {
    host.dialog_host.boxes.clear();
    host.process_host.result = c.status;
    configure(2, c.program, "");
    answer(testing::kYesButton);
    transfer_nc_program(session);
    EXPECT_EQ(boxes(), c.boxes) << c.status;
  }
  // A blank program cannot start: nothing is asked or started.
  host.dialog_host.boxes.clear();
  host.process_host.started.clear();
  // The name is trimmed before it is used, so three blanks leave nothing after "Cannot find ". No
  // answer is queued, as the question must not come.
  configure(2, "   ", "-x");
  transfer_nc_program(session);
  EXPECT_EQ(boxes(), Args{"Cannot find "});
  EXPECT_TRUE(host.process_host.started.empty());
}

}  // namespace
}  // namespace wyndra::testing
