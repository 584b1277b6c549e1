/*
 * Checks the main menu bar of a started program: greying by mode, rebuilding on a language switch,
 * and where the captions come from. StartedProgram runs the start against a fake host; the tests
 * then act through its session or send command numbers to its window procedure, and read the bar
 * back from the fake window. The bar means nothing after a failed start, so start_status is
 * asserted first. Files needed during the start are written by a callback that gets the scratch
 * folder.
 */
#include "shell/main_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/started_program.h"
#include "post/machine_type_menu.h"

namespace wyndra {
namespace {

using testing::StartedProgram;

// Keeps the entries whose command number maps to a machine type, in menu order; 0 marks a command
// that is something else. at() throws if the popup is missing, so a half-built bar cannot pass as
// an empty list.
std::vector<int> machine_type_commands(const platform::MenuBar& menu) {
  std::vector<int> commands;
  for (const auto& item : menu.popups().at(kNcPostProcessMenu).items)
    if (machine_type_of_command(item.command) != 0) commands.push_back(item.command);
  return commands;
}

// Not symmetric: every item of b must be enabled, while the enabled state of a's items is not
// looked at, so the rebuilt bar goes in as b. Sizes are compared before items, which keeps the
// indexing into b in range.
bool same_bar(const platform::MenuBar& a, const platform::MenuBar& b) {
  if (a.popups().size() != b.popups().size()) return false;
  for (std::size_t i = 0; i < a.popups().size(); ++i) {
    const auto& pa = a.popups()[i];
    const auto& pb = b.popups()[i];
    if (pa.caption != pb.caption || pa.enabled != pb.enabled || pa.items.size() != pb.items.size())
      return false;
    for (std::size_t k = 0; k < pa.items.size(); ++k)
      if (pa.items[k].command != pb.items[k].command ||
          pa.items[k].caption != pb.items[k].caption || !pb.items[k].enabled)
        return false;
  }
  return true;
}

std::vector<bool> popups_enabled(const platform::MenuBar& menu) {
  std::vector<bool> enabled;
  for (const auto& popup : menu.popups()) enabled.push_back(popup.enabled);
  return enabled;
}

TEST(MainMenu, GreyingTouchesOnlyTheFirstThreeMenusAndOtherModesNothing) {
  StartedProgram program;
  ASSERT_EQ(program.start_status, 0);
  const auto& shown = program.host.window.menu();

  enable_main_menus(program.session, 1);
  EXPECT_EQ(popups_enabled(shown), (std::vector<bool>{false, false, false, true, true}));
  enable_main_menus(program.session, 2);
  EXPECT_EQ(popups_enabled(shown), (std::vector<bool>{false, false, false, true, true}));
  enable_main_menus(program.session, 0);
  EXPECT_EQ(popups_enabled(shown), (std::vector<bool>(5, true)));
  // Every menu is enabled at this point, so this shows that -1 greys nothing, not whether it would
  // enable a grey menu.
  enable_main_menus(program.session, -1);
  EXPECT_EQ(popups_enabled(shown), (std::vector<bool>(5, true)));
}

TEST(MainMenu, ALanguageSwitchRebuildsTheSameBarWithEveryMenuEnabled) {
  StartedProgram program;
  ASSERT_EQ(program.start_status, 0);
  // A copy, because the window's own bar is rebuilt below.
  const platform::MenuBar at_start = program.host.window.menu();
  enable_main_menus(program.session, 1);

  // Captions are compared as well, so the switch is made twice, to end with those of the start.
  program.procedure.on_command(605);
  program.procedure.on_command(605);

  EXPECT_TRUE(same_bar(at_start, program.host.window.menu()));
  EXPECT_EQ(popups_enabled(program.host.window.menu()), (std::vector<bool>(5, true)));
}

TEST(MainMenu, ALanguageSwitchKeepsTheMachineTheUserChose) {
  const std::string data = WYNDRA_TEST_DATA_DIR;
  StartedProgram program({}, [&](const testing::ScratchFolder& folder) {
    testing::ScratchFolder::write(
        folder / "default.sm",
        testing::ScratchFolder::read(data + "/../../data/program/default.sm"));
    testing::ScratchFolder::write(folder / "chosen/winder.sm",
                                  testing::ScratchFolder::read(data + "/post/reference.sm"));
  });
  ASSERT_EQ(program.start_status, 0);
  const std::vector<int> at_start = machine_type_commands(program.host.window.menu());
  // The file dialog's answer must be queued before command 404 asks for it.
  program.host.files.queue((program.folder / "chosen/winder.sm").string());
  program.procedure.on_command(404);
  const std::vector<int> chosen = machine_type_commands(program.host.window.menu());
  ASSERT_NE(chosen, at_start);
  const std::string machine = program.session.post.machine_file_path;

  program.clear_output();

  // The rebuilt entries must come from the machine already chosen, without another file request.
  program.procedure.on_command(605);

  EXPECT_EQ(machine_type_commands(program.host.window.menu()), chosen);
  EXPECT_EQ(program.session.post.machine_file_path, machine);
  EXPECT_TRUE(program.host.files.requests.empty());
}

TEST(MainMenu, CaptionsFollowTheLoadedLanguage) {
  {
    StartedProgram program({"/nostr", "yes"});
    ASSERT_EQ(program.start_status, 0);
    const auto& menu = program.host.window.menu();
    EXPECT_EQ(menu.popups().at(0).caption, "1101!Main Options");
    ASSERT_NE(menu.find(110), nullptr);
    EXPECT_EQ(menu.find(110)->caption, "1110!Exit");
  }
  {
    auto write_language_file = [](const testing::ScratchFolder& folder) {
      std::string bytes;
      // Writes UTF-16 with the low byte first and no byte order mark: the leading '0' (U+0030)
      // becomes the bytes 30 00.
      for (char16_t unit : std::u16string(u"01601,Post-traitement CN\r\n")) {
        bytes.push_back(static_cast<char>(unit & 0xff));
        bytes.push_back(static_cast<char>(unit >> 8));
      }
      testing::ScratchFolder::write(folder / "lang_fr.txt", bytes);
    };
    StartedProgram program({"/lang", "lang_fr.txt"}, write_language_file);
    ASSERT_EQ(program.start_status, 0);
    const auto& menu = program.host.window.menu();
    // The language file holds a single string, so popup 2 is translated and popup 3 keeps its
    // built-in caption.
    EXPECT_EQ(menu.popups().at(2).caption, "Post-traitement CN");
    EXPECT_EQ(menu.popups().at(3).caption, "Utilities");
  }
}

}  // namespace
}  // namespace wyndra
