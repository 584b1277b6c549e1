// A language file the user chooses (UTF-16 texts keyed "NNNNN,"), then every
// message of the loaded language fetched and the menu bar built from it.
#include "base/catalogue.h"
#include "fuzz_session.h"
#include "fuzz_target.h"
#include "shell/main_menu.h"

WYNDRA_FUZZ_TARGET(language_file) {
  wyndra::fuzz::FuzzSession fuzz;
  wyndra::Session& session = fuzz.session;
  fuzz.host.files.queue(fuzz.write_file("FUZZ.TXT", input));
  wyndra::load_language(session, -1);
  for (int n = 1; n <= wyndra::kMessageCount; ++n) wyndra::get_message_text(session, n);
  wyndra::build_main_menu(session);
}
