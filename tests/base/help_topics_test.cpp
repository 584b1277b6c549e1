/*
 * Checks how a help topic number becomes a page name and how that page reaches the user. Each test
 * works on a scratch program folder and a fake host, which records the commands started, the boxes
 * shown and the text window's lines. show_help_topic tries the web address first when web help is
 * on, then the page under help/html, and reports in a box when neither can be shown. The fixture
 * writes only the pages a test names, so a page left out counts as missing.
 */
#include "base/help_topics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/scratch_folder.h"
#include "base/session.h"
#include "platform/fake/fake_host.h"

namespace wyndra {
namespace {

using testing::ScratchFolder;
using Argv = std::vector<std::string>;

class HelpTopicsTest : public ::testing::Test {
 protected:
  void SetUp() override { session.program.program_folder = folder.str(); }
  std::string page_path(const std::string& page) const {
    return (folder / "help" / "html" / page).string();
  }
  void add_page(const std::string& page) { ScratchFolder::write(page_path(page), "<html/>"); }

  // session is built on host, so host has to be declared before it.
  ScratchFolder folder;
  platform::fake::FakeHost host;
  Session session{host};
};

TEST_F(HelpTopicsTest, TopicNumbersNameTheirPagesAndOthersTheContents) {
  // Topics 5 and 8 share one page; 0, 125 and -1 have none of their own and give the contents
  // page.
  struct Case {
    int topic;
    std::string page;
  } cases[] = {
      {1, "wynh3znb.htm"},       {5, "wynh1ub2.htm"},
      {8, "wynh1ub2.htm"},       {21, "wynh_updates.htm"},
      {99, "wynh_ex_intro.htm"}, {101, "wynh_mat_db.htm"},
      {110, "contents.htm"},     {116, "Formwiz-Vessel-with-endcaps-tutorial_01.htm"},
      {124, "whats_new.html"},   {0, "contents.htm"},
      {125, "contents.htm"},     {-1, "contents.htm"},
  };
  for (const auto& c : cases) EXPECT_EQ(help_page_name(c.topic), c.page) << c.topic;
  for (int topic = 1; topic <= kHelpTopicCount; ++topic)
    EXPECT_FALSE(help_page_name(topic).empty()) << topic;
}

TEST_F(HelpTopicsTest, PagesOpenFromTheHelpFolderWithTheDesktopProgram) {
  add_page("wynh_updates.htm");
  add_page("sm_file_edit.html");
  show_help_topic(session, 21);
  show_help_topic(session, 39, "$BEEP-OFF   ");
  EXPECT_EQ(
      host.process_host.started,
      (std::vector<Argv>{{"xdg-open", page_path("wynh_updates.htm")},
                         {"xdg-open", "file://" + page_path("sm_file_edit.html") + "#$BEEP-OFF"}}));
  EXPECT_TRUE(host.text.lines().empty());
  EXPECT_TRUE(host.dialog_host.boxes.empty());
}

TEST_F(HelpTopicsTest, WebHelpOpensTheWebPageWithoutAnchorAndFallsBackWhenItCannotStart) {
  add_page("sm_file_edit.html");
  session.program.web_help = 1;
  session.program.web_help_address = "https://help.example/help/html/";
  // The page is at hand locally, yet the web address wins, and $FEED is dropped from it.
  show_help_topic(session, 39, "$FEED");
  EXPECT_EQ(host.process_host.started,
            (std::vector<Argv>{{"xdg-open", "https://help.example/help/html/sm_file_edit.html"}}));

  host.process_host.started.clear();
  host.process_host.result = -1;  // the opener cannot be started
  show_help_topic(session, 39);
  EXPECT_EQ(host.process_host.started,
            (std::vector<Argv>{{"xdg-open", "https://help.example/help/html/sm_file_edit.html"},
                               {"xdg-open", page_path("sm_file_edit.html")}}));
}

// Without the help pages (a fresh install) the user is told, once a request,
// which page was looked for and where; nothing is started.
TEST_F(HelpTopicsTest, AMissingPageSaysWhichPageWasLookedForAndWhere) {
  struct Case {
    int topic;
    int web_help;
    std::string page;
  } cases[] = {{40, 0, "wynh6zar.htm"}, {0, 0, "contents.htm"}, {39, 1, "sm_file_edit.html"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.topic);
    // The text window is not cleared between cases, which is why only its last line is compared
    // below.
    host.dialog_host.boxes.clear();
    host.process_host.started.clear();
    host.process_host.result = -1;  // the web page cannot be opened either
    session.program.web_help = c.web_help;
    show_help_topic(session, c.topic);
    const std::string said = "Help page " + c.page + " was not found in " +
                             (folder / "help" / "html").string() +
                             ". Put the help pages in that folder, or turn on web help in the "
                             "Help menu.";
    ASSERT_EQ(host.dialog_host.boxes.size(), 1u);
    EXPECT_EQ(host.dialog_host.boxes[0].text, said);
    EXPECT_EQ(host.text.lines().back(), said);
    // web_help doubles as the number of starts expected: 0 locally, 1 for the web attempt that
    // fails before the folder is searched.
    EXPECT_EQ(host.process_host.started.size(), static_cast<std::size_t>(c.web_help));
  }
}

TEST_F(HelpTopicsTest, APageThatCannotBeOpenedSaysSo) {
  add_page("wynh_updates.htm");
  // The page exists here, so the failure lies with the opener and the message gives the page's
  // full path.
  host.process_host.result = -1;
  show_help_topic(session, 21);
  ASSERT_EQ(host.dialog_host.boxes.size(), 1u);
  EXPECT_EQ(host.dialog_host.boxes[0].text,
            "Help page " + page_path("wynh_updates.htm") +
                " could not be shown: xdg-open could not be started.");
}

}  // namespace
}  // namespace wyndra
