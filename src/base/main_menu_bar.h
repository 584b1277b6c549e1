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

// 0 enables the first three menus, 1 greys them; other values change nothing.
void enable_main_menus(Session& session, int mode);

// Hands the menu bar to the main window, once the window exists.
void show_main_menu(Session& session);

}  // namespace wyndra
