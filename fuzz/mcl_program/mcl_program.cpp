// "Convert Entec MCL File" on one MCL program. The first byte chooses the
// inch conversion (bit 0) and list mode (bit 1); the rest holds the MCL
// program (FUZZ.mcl) and, after a line "~~~~~", the list file (LIST.txt).
// Single mode converts FUZZ.mcl and then cancels the file dialog.
#include "fuzz_session.h"
#include "fuzz_target.h"
#include "post/post_commands.h"

namespace {

constexpr int kYesButton = 3;
constexpr int kNoButton = 2;

void answer(wyndra::platform::fake::FakeHost& host, bool yes) {
  host.dialog_host.queue(
      [yes](wyndra::platform::Dialog& d) { d.user_click(yes ? kYesButton : kNoButton); });
}

}  // namespace

WYNDRA_FUZZ_TARGET(mcl_program) {
  const auto choice = wyndra::fuzz::take_choice(input, 4);
  const auto parts = wyndra::fuzz::split_input(choice.rest, 2);
  wyndra::fuzz::FuzzSession fuzz;
  const std::string mcl = fuzz.write_file("FUZZ.mcl", parts[0]);
  const bool list = (choice.value & 2) != 0;
  answer(fuzz.host, (choice.value & 1) != 0);
  answer(fuzz.host, list);
  if (list) {
    fuzz.host.files.queue(fuzz.write_file("LIST.txt", parts[1]));
  } else {
    fuzz.host.files.queue(mcl);
  }
  wyndra::mcl_to_mpf(fuzz.session);
}
