/*
 * Tests the update check from page text to user-visible result: scanning for version entries,
 * comparing versions, and whole runs against a one-shot local HTTP server. Each whole run starts a
 * server, confirms it is ready, passes its address to check_updates_at, and inspects the UpdateRun
 * that comes back. The server answers on its own thread while the check runs on the test's thread,
 * and its destructor waits for that thread.
 */
#include "shell/update_check.h"
#include "../support/choice_buttons.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "../support/started_program.h"

namespace wyndra {
namespace {

using testing::ScratchFolder;
using testing::StartedProgram;

// Serves one page once on 127.0.0.1 (an ephemeral port), then stops by
// itself; it gives up after a few seconds when nobody asks.
class OnePageServer {
 public:
  // On any failure port_ stays 0, which ready() reports, and no thread is started, so the
  // destructor has nothing to join.
  OnePageServer(int http_status, std::string body) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    // The zeroed address asks for port 0, so the system picks a free one and getsockname writes it
    // back. Listening starts before the thread does, so a client that connects early waits in the
    // queue until accept.
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::listen(listener_, 1) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
      return;
    port_ = ntohs(address.sin_port);
    // The body is moved into the closure, so the thread owns its text. It also uses this, so the
    // object must outlive the thread.
    thread_ =
        std::thread([this, http_status, body = std::move(body)] { serve(http_status, body); });
  }
  // The join comes before the close because serve still polls and accepts on listener_. If nobody
  // connected, it takes until the 5-second poll runs out.
  ~OnePageServer() {
    if (thread_.joinable()) thread_.join();
    if (listener_ >= 0) ::close(listener_);
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/updates.html"; }
  bool ready() const { return port_ != 0; }

 private:
  void serve(int http_status, const std::string& body) {
    pollfd waiting{listener_, POLLIN, 0};
    if (::poll(&waiting, 1, 5000) != 1) return;
    const int client = ::accept(listener_, nullptr, nullptr);
    if (client < 0) return;
    std::string request;
    char buffer[1024];
    pollfd reading{client, POLLIN, 0};
    // A request may arrive in pieces, so they are gathered until the blank line that ends the
    // headers, even if it is split across two reads. A timeout or early close ends the wait, and
    // the response is still tried.
    while (request.find("\r\n\r\n") == std::string::npos && ::poll(&reading, 1, 5000) == 1) {
      const ssize_t n = ::read(client, buffer, sizeof buffer);
      if (n <= 0) break;
      request.append(buffer, static_cast<std::size_t>(n));
    }
    const std::string response =
        "HTTP/1.1 " + std::to_string(http_status) + (http_status == 200 ? " OK" : " Not Found") +
        "\r\nContent-Type: text/html\r\nContent-Length: " + std::to_string(body.size()) +
        "\r\nConnection: close\r\n\r\n" + body;
    std::size_t sent = 0;
    // A write may take only part of the response, so each pass continues from the count already
    // sent.
    while (sent < response.size()) {
      const ssize_t n = ::write(client, response.data() + sent, response.size() - sent);
      if (n <= 0) break;
      sent += static_cast<std::size_t>(n);
    }
    ::close(client);
  }

  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
};

// The expected values follow a field of four characters after each marker: "10.55" reads as 10.5,
// and "9.31Version_" ends after 9.31. A field cut off by the end of the page is filled with
// blanks, hence four blanks for a bare marker. "1e1" counts as the number 10, while "nan" is
// unreadable.
TEST(UpdatePage, EveryVersionEntryIsFound) {
  struct Case {
    std::string page;
    std::vector<double> versions;
    std::vector<std::string> unreadable;
  } cases[] = {
      {"<p>Version_9.31</p>\r\n<p>Version_9.40</p>", {9.31, 9.40}, {}},
      {"Version_9.4a", {}, {"9.4a"}},
      {"Version_10.5 and Version_10.55", {10.5, 10.5}, {}},
      {"Version_9.31 Version_9.40", {9.31, 9.40}, {}},
      {"Version_9.31Version_9.50", {9.31, 9.50}, {}},
      {"last Version_9.4", {9.4}, {}},
      {"Version_", {}, {"    "}},
      {"Version_nan Version_1e1", {10.0}, {"nan "}},
      {"no entries at all", {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    const AnnouncedVersions found = scan_update_page(c.page);
    EXPECT_EQ(found.versions, c.versions);
    EXPECT_EQ(found.unreadable, c.unreadable);
  }
}

// The loop gives 60 entries, 9.10 to 9.69, and one more follows 3000 blanks, making 61. Index 54
// belongs to i = 64, so 9.64 there shows that none before it was lost or doubled.
TEST(UpdatePage, ALongPageKeepsEveryEntry) {
  std::string page;
  for (int i = 10; i < 70; ++i) page += "<li>Version_9." + std::to_string(i) + "</li>\n";
  page += std::string(3000, ' ') + "Version_9.99";
  const AnnouncedVersions found = scan_update_page(page);
  ASSERT_EQ(found.versions.size(), 61u);
  EXPECT_EQ(found.versions[54], 9.64);
  EXPECT_EQ(found.versions.back(), 9.99);
}

// Versions become whole hundredths, so 9.31 gives 931 whether it arrives as a float or a double.
// 9.4 gives 940, below 1010 for 10.1, where comparing text would order them the other way. The
// host is what remains without scheme, user, port and path.
TEST(UpdatePage, VersionsCompareAsTheProgramNumbersItsOwn) {
  EXPECT_EQ(version_number(9.31), 931);
  EXPECT_EQ(version_number(static_cast<float>(9.31)), 931);
  EXPECT_EQ(version_number(10.1), 1010);
  EXPECT_LT(version_number(9.4), version_number(10.1));
  EXPECT_EQ(address_host("https://wyndra.example/updates.html"), "wyndra.example");
  EXPECT_EQ(address_host("http://127.0.0.1:8080/updates.html"), "127.0.0.1");
  EXPECT_EQ(address_host("http://user@host.example:80"), "host.example");
  EXPECT_EQ(address_host("plain.example/updates.html"), "plain.example");
}

// What one run leaves to check: printed lines, ids of dialogs shown, argument lists of started
// processes, and whether a scratch file remained.
struct UpdateRun {
  std::vector<std::string> lines;
  std::vector<int> dialogs;
  std::vector<std::vector<std::string>> started;
  bool scratch_left = false;
};

// Runs the update check against the address, answering its closing question.
UpdateRun check_updates_at(const std::string& address, int answer) {
  StartedProgram program({}, [](const ScratchFolder& folder) {
    ScratchFolder::write(folder / "help/html/wynh_updates.htm", "<html/>");
  });
  EXPECT_EQ(program.start_status, 0);
  // Scratch files go to the program folder here, so that they can be counted.
  const char* saved_tmpdir = std::getenv("TMPDIR");
  // The value is copied because setenv may invalidate the pointer from getenv. Afterwards the
  // pointer only tells whether TMPDIR was set at all, so an unset variable is unset again rather
  // than left empty.
  const std::string tmpdir_before = saved_tmpdir ? saved_tmpdir : "";
  ::setenv("TMPDIR", program.folder.str().c_str(), 1);
  auto scratch_files = [&] {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(program.folder.path()))
      if (entry.path().filename().string().starts_with("wyndra-zzupd-")) ++count;
    return count;
  };
  // Drops what starting the program printed, so that lines() holds the check's own output.
  program.clear_output();
  program.host.web.use_network = true;
  program.session.program.window.update_page_address = address;
  // Queued before the call, since the dialog is answered while check_for_updates runs. Runs that
  // show no dialog leave the answer unused.
  program.host.dialog_host.queue([answer](platform::Dialog& d) { d.user_click(answer); });
  check_for_updates(program.session);
  UpdateRun run{program.lines(), program.host.dialog_host.shown, program.host.process_host.started,
                scratch_files() != 0};
  if (saved_tmpdir)
    ::setenv("TMPDIR", tmpdir_before.c_str(), 1);
  else
    ::unsetenv("TMPDIR");
  return run;
}

// The page names the running version, 9.31, as well as 9.40, and the higher one is announced.
// Answering yes starts one process, whose last argument is the updates help page.
TEST(UpdateCheck, ANewerVersionIsAnnounced) {
  OnePageServer server(200, "<html><p>Version_9.31</p>\n<p>Version_9.40 is out</p></html>\n");
  ASSERT_TRUE(server.ready());
  const UpdateRun run = check_updates_at(server.url(), testing::kYesButton);
  EXPECT_EQ(run.lines, (std::vector<std::string>{"Current Wyndra Version is xxxxx", "9.31",
                                                 "The latest Wyndra Version is xxxxx", "9.40"}));
  EXPECT_EQ(run.dialogs, std::vector<int>{109});
  ASSERT_EQ(run.started.size(), 1u);
  EXPECT_TRUE(run.started[0].back().ends_with("wynh_updates.htm"));
  EXPECT_FALSE(run.scratch_left);
}

TEST(UpdateCheck, TheSameVersionIsUpToDate) {
  OnePageServer server(200, "Version_9.31\n");
  ASSERT_TRUE(server.ready());
  const UpdateRun run = check_updates_at(server.url(), testing::kNoButton);
  EXPECT_EQ(run.lines, (std::vector<std::string>{"Current Wyndra Version is xxxxx", "9.31",
                                                 "The latest Wyndra Version is xxxxx", "9.31",
                                                 "Wyndra is up to date"}));
  EXPECT_TRUE(run.started.empty());
  EXPECT_FALSE(run.scratch_left);
}

// The only entry, "9.4a", is no number, so its text is reported and the check ends without asking
// anything.
TEST(UpdateCheck, APageWithoutAReadableVersion) {
  OnePageServer server(200, "<p>Version_9.4a</p>\n");
  ASSERT_TRUE(server.ready());
  const UpdateRun run = check_updates_at(server.url(), testing::kNoButton);
  EXPECT_EQ(run.lines, (std::vector<std::string>{"Error on Web page", "9.4a",
                                                 "Error finding updates in download"}));
  EXPECT_TRUE(run.dialogs.empty());
  EXPECT_FALSE(run.scratch_left);
}

// A 404 counts as unreachable even though the server answered. The message names the host without
// its port, and the help opens without a question, so the queued "no" has no effect.
TEST(UpdateCheck, AnUnreachablePageOpensTheUpdatesHelp) {
  OnePageServer server(404, "missing");
  ASSERT_TRUE(server.ready());
  const UpdateRun run = check_updates_at(server.url(), testing::kNoButton);
  EXPECT_EQ(run.lines, std::vector<std::string>{"Error reaching 127.0.0.1"});
  EXPECT_TRUE(run.dialogs.empty());
  ASSERT_EQ(run.started.size(), 1u);
  EXPECT_TRUE(run.started[0].back().ends_with("wynh_updates.htm"));
  EXPECT_FALSE(run.scratch_left);
}

}  // namespace
}  // namespace wyndra
