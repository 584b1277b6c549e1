// A spar parameter file (and the section mandrel it names, after a line
// "~~~~~") run as the user would: the winding chosen by the first byte, the
// file read into the spar dialog and calculated (saved as OUT.PAR), the first
// band pattern taken; then the generator run straight on the input file.
#include <string>

#include "designs/shaped/formwiz_shaped.h"
#include "designs/shaped/spar/spar_dialogs.h"
#include "fuzz_session.h"
#include "fuzz_target.h"

namespace {

namespace platform = wyndra::platform;
namespace id = wyndra::spar_id;

void take_first_pattern(wyndra::fuzz::FuzzSession& fuzz) {
  fuzz.host.dialog_host.queue([](platform::Dialog& d) {
    if (d.find(1046) != nullptr && !d.at(1046).items.empty()) d.user_select(1046, 0);
    // OK, or the end of whatever dialog comes instead when the run stopped.
    d.command(platform::id_ok, platform::notify::clicked);
    if (!d.ended()) d.end(platform::id_cancel);
  });
}

}  // namespace

WYNDRA_FUZZ_TARGET(spar_par) {
  wyndra::fuzz::FuzzSession fuzz;
  const auto choice = wyndra::fuzz::take_choice(input, 2);
  const auto parts = wyndra::fuzz::split_input(choice.rest, 2);
  fuzz.write_file("FUZZ.PAR", parts[0]);
  fuzz.write_file("FUZZ.MND", parts[1]);
  const int mode = choice.value == 0 ? 4 : 5;
  const std::string folder = fuzz.folder();
  auto& host = fuzz.host;
  host.dialog_host.queue([mode](platform::Dialog& d) { d.user_click(mode); });
  host.dialog_host.queue([&host, folder](platform::Dialog& d) {
    host.files.queue(folder + "/FUZZ.PAR");
    d.user_click(id::read_params);
    host.files.queue(folder + "/OUT.PAR");
    d.user_click(id::calculate);
    if (!d.ended()) d.user_click(id::cancel);
  });
  take_first_pattern(fuzz);
  host.dialog_host.queue(
      [](platform::Dialog& d) { d.command(id::cancel, platform::notify::clicked); });
  wyndra::spar_winding(fuzz.session);

  take_first_pattern(fuzz);
  fuzz.session.program.design_file_name = "FUZZ.PAR";
  wyndra::spar_low_angle_generate(fuzz.session, mode);
}
