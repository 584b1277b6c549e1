#pragma once

#include <cstddef>

namespace wyndra {

struct Session;

// Positions of the five menus on the bar.
inline constexpr std::size_t kMainOptionsMenu = 0;
inline constexpr std::size_t kFormwizMenu = 1;
inline constexpr std::size_t kNcPostProcessMenu = 2;
inline constexpr std::size_t kUtilitiesMenu = 3;
inline constexpr std::size_t kHelpMenu = 4;
inline constexpr std::size_t kMainMenuCount = 5;

// Builds the menu bar from the catalogue in the loaded language. Every build
// ends with the machine configuration trimming the machine types: the one in
// force, or at the first build (or while none was read) the one looked for
// at start-up.
void build_main_menu(Session& session);

// 0 enables the first three menus, 1 greys them; other values change nothing.
void enable_main_menus(Session& session, int mode);

// Appends the 16 machine type items, in table order, to "NC Post-Process".
void append_machine_type_items(Session& session);

// Hands the menu bar to the main window, once the window exists.
void show_main_menu(Session& session);

}  // namespace wyndra
