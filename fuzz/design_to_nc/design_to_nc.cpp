// A Formwiz parameter file through its design to an NC program, as a user
// goes from a design to "NC Post-Process": the design calculated from the
// file (see par_file), then the payout file it wrote post-processed for
// machine type 4 with the configuration shipped beside the program, which
// the post-processor reads at start-up as default.sm from the program folder.
// The user takes the payout file offered, names the NC program FUZZ.PRG
// (saved with the extension the configuration gives) and goes along with
// every dialog.
#include <cstddef>
#include <string>
#include <string_view>

#include "base/session.h"
#include "formwiz_design.h"
#include "fuzz_session.h"
#include "fuzz_target.h"
#include "post/machine_selection.h"
#include "post/post_commands.h"

extern const unsigned char shipped_machine_config[];
extern const std::size_t shipped_machine_config_size;

namespace {

constexpr int kMachineType = 4;

}  // namespace

WYNDRA_FUZZ_TARGET(design_to_nc) {
  wyndra::fuzz::FuzzSession fuzz;
  wyndra::Session& session = fuzz.session;
  auto& host = fuzz.host;
  const int files = wyndra::fuzz::run_formwiz_design(fuzz, input);
  // A design that stopped early left answers queued for its own file
  // choosers; the post-processor must not take them for its own.
  if (host.files.requests.size() < static_cast<std::size_t>(files)) return;
  const std::string payout = session.program.payout_file_name;
  if (payout.empty()) return;

  fuzz.write_file("default.sm", {reinterpret_cast<const char*>(shipped_machine_config),
                                 shipped_machine_config_size});
  wyndra::select_machine_file(session, 0);
  if (!session.post.machine_loaded) return;
  host.files.queue(fuzz.folder() + "/" + payout);
  host.files.queue(fuzz.folder() + "/FUZZ.PRG");
  wyndra::fuzz::answer_dialogs_plainly(host, 16);
  std::string control_name(30, ' ');
  wyndra::postprocess_pay(session, kMachineType, 0, control_name, 0, 30);
}
