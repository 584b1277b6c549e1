#pragma once

#include "base/main_menu_bar.h"

namespace wyndra {

struct Session;

// Builds the menu bar from the catalogue in the loaded language. Every build
// ends with the machine configuration trimming the machine types: the one in
// force, or at the first build (or while none was read) the one looked for
// at start-up.
void build_main_menu(Session& session);

}  // namespace wyndra
