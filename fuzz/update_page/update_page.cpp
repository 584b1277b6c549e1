// "Check for updates": the downloaded update page scanned for the versions it
// announces and compared with the running one; the offer of the help page is
// declined.
#include "fuzz_session.h"
#include "fuzz_target.h"
#include "shell/update_check.h"

WYNDRA_FUZZ_TARGET(update_page) {
  wyndra::fuzz::FuzzSession fuzz;
  wyndra::Session& session = fuzz.session;
  const std::string address = "https://wyndra.example/updates.html";
  session.program.window.update_page_address = address;
  fuzz.host.web.pages[address] = std::string(input);
  wyndra::fuzz::click_in_next_dialog(fuzz.host, 2);
  wyndra::check_for_updates(session);
}
