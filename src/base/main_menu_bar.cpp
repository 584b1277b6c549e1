/*
 * Switches the first three menus in the session's menu bar model, then gives the changed model to
 * the main window.
 */
#include "base/main_menu_bar.h"

#include "base/session.h"
#include "base/text_output.h"

namespace wyndra {

void enable_main_menus(Session& session, int mode) {
  // Sweeps up an error left pending earlier, so it is logged apart from those of the menu calls.
  cc_GetLastError(session);
  if (mode != 0 && mode != 1) return;
  auto& menu = session.program.window.main_menu;
  for (std::size_t position = kMainOptionsMenu; position <= kNcPostProcessMenu; ++position) {
    menu.set_popup_enabled(position, mode == 0);
    cc_GetLastError(session);
  }
  cc_GetLastError(session);
  show_main_menu(session);
}

void show_main_menu(Session& session) {
  auto& main_window = session.host.main_window();
  if (main_window.exists() && session.program.window.main_menu_made)
    main_window.set_menu(session.program.window.main_menu);
}

}  // namespace wyndra
