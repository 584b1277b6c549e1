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

  ScratchFolder folder;
  platform::fake::FakeHost host;
  Session session{host};
};

TEST_F(HelpTopicsTest, TopicNumbersNameTheirPagesAndOthersTheContents) {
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
  show_help_topic(session, 40);  // no such page beside the program: nothing opens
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

}  // namespace
}  // namespace wyndra
