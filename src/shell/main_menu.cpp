/*
 * Builds the main window's menu bar from constant tables that pair command identifiers with
 * catalogue message numbers. Each build empties the bar, adds one popup per table with its
 * captions in the loaded language, appends the machine types, and runs the machine selection
 * before the bar is shown. It runs at start-up and again after a language switch.
 */
#include "shell/main_menu.h"

#include <array>
#include <span>

#include "base/catalogue.h"
#include "base/help_topics.h"
#include "base/session.h"
#include "base/text_output.h"
#include "post/machine_selection.h"
#include "post/machine_type_menu.h"

namespace wyndra {
namespace {

struct ItemDefinition {
  int command;
  int caption_message;
};

constexpr std::array<ItemDefinition, 10> kMainOptionsItems{{
    {101, 1102},
    {102, 1103},
    {103, 537},
    {104, 1104},
    {105, 1105},
    {106, 1106},
    {107, 1107},
    {108, 1108},
    {109, 1111},
    {110, 1110},
}};

// Array order is the order on screen, while the message numbers follow no order, so a pair must be
// moved as a whole. An identifier with no entry in kMenuCommands makes dispatch_menu_command
// return false.
constexpr std::array<ItemDefinition, 26> kFormwizItems{{
    {301, 1519}, {302, 1502}, {303, 1516}, {304, 1504}, {305, 1505}, {306, 1506}, {307, 1518},
    {308, 1514}, {309, 1503}, {310, 1507}, {311, 527},  {312, 1509}, {313, 1510}, {314, 1511},
    {315, 1512}, {316, 1513}, {317, 538},  {318, 554},  {319, 1517}, {320, 555},  {321, 539},
    {322, 540},  {323, 541},  {324, 556},  {325, 685},  {326, 693},
}};

// The machine types follow these, appended from their own table.
constexpr std::array<ItemDefinition, 5> kNcPostProcessItems{{
    {401, 1602},
    {402, 1603},
    {403, 542},
    {404, 1604},
    {4041, 717},
}};

constexpr std::array<ItemDefinition, 11> kUtilitiesItems{{
    {501, 1707},
    {502, 528},
    {503, 544},
    {504, 526},
    {505, 546},
    {506, 545},
    {507, 1708},
    {509, 684},
    {510, 689},
    {511, 719},
    {513, 1711},
}};

constexpr std::array<ItemDefinition, 6> kHelpItems{{
    {601, 1802},
    {602, 1803},
    {603, 1808},
    {604, 1809},
    {605, 1804},
    {606, 1805},
}};

struct MenuDefinition {
  int caption_message;
  std::span<const ItemDefinition> items;
};

constexpr std::array<MenuDefinition, kMainMenuCount> kMenus{{
    {1101, kMainOptionsItems},
    {1501, kFormwizItems},
    {1601, kNcPostProcessItems},
    {1701, kUtilitiesItems},
    {1801, kHelpItems},
}};

}  // namespace

void build_main_menu(Session& session) {
  auto& catalogue = session.program.catalogue;
  // A mode outside 1..3, such as 0 or 4, becomes 1 before captions are fetched, and help topic 12
  // is shown.
  if (catalogue.language_mode < 1 || catalogue.language_mode > 3) {
    catalogue.language_mode = 1;
    show_help_topic(session, 12);
  }

  auto& window = session.program.window;
  window.main_menu.clear();
  window.main_menu_made = true;
  cc_GetLastError(session);

  for (const auto& menu : kMenus) {
    auto& popup = window.main_menu.add_popup(get_message_utf8(session, menu.caption_message));
    for (const auto& item : menu.items)
      platform::append_item(popup, item.command, get_message_utf8(session, item.caption_message));
    cc_GetLastError(session);
  }
  // Has to stand between the loop and the selection: it extends a popup made above, and the
  // selection trims what it appended.
  append_machine_type_items(session);

  // Once a configuration is in force this only trims the machine types for
  // it, so that a language switch keeps the machine the user chose.
  select_machine_file(session, 0);
  cc_GetLastError(session);
  show_main_menu(session);
}

}  // namespace wyndra
