// A whole post-processor run from a machine configuration, a payout file, a
// control file and the mandrel the payout names, as the "NC Post-Process"
// menu starts it. The input holds five parts, cut at lines "~~~~~": the
// machine type (1..16), the configuration, the payout file FUZZ.PAY, the
// control file FUZZ.CTL (none when empty: the payout alone is the run) and
// the mandrel, written under the name on the payout's second line. The user
// picks the payout file and the NC program and goes along with every dialog
// (the datum 0, the feed rates as configured, no editor).
#include <charconv>
#include <string>

#include "base/folder_paths.h"
#include "fuzz_session.h"
#include "fuzz_target.h"
#include "post/machine_selection.h"
#include "post/post_commands.h"

namespace {

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\r' || text.back() == '\t'))
    text.remove_suffix(1);
  return text;
}

// The name on the payout's second line, where the run looks for the mandrel.
std::string mandrel_name(std::string_view payout) {
  const auto first = payout.find('\n');
  if (first == std::string_view::npos) return "FUZZ.MND";
  std::string_view line = payout.substr(first + 1);
  line = trimmed(line.substr(0, line.find('\n')));
  const std::string name(line);
  if (name.empty() || name.size() > 30 || !wyndra::is_bare_name(name) || name == "FUZZ.PAY" ||
      name == "FUZZ.CTL" || name == "FUZZ.SM" || name == "wyndra.log")
    return "FUZZ.MND";
  return name;
}

}  // namespace

WYNDRA_FUZZ_TARGET(post_run) {
  const auto parts = wyndra::fuzz::split_input(input, 5);
  int machine_type = 4;
  const std::string_view type_text = trimmed(parts[0]);
  std::from_chars(type_text.data(), type_text.data() + type_text.size(), machine_type);
  machine_type = machine_type >= 1 && machine_type <= 16 ? machine_type : 4;

  wyndra::fuzz::FuzzSession fuzz;
  wyndra::Session& session = fuzz.session;
  fuzz.write_file("FUZZ.SM", parts[1]);
  fuzz.write_file("FUZZ.PAY", parts[2]);
  if (!parts[3].empty()) fuzz.write_file("FUZZ.CTL", parts[3]);
  fuzz.write_file(mandrel_name(parts[2]), parts[4]);
  wyndra::select_machine_file(session, 0, "FUZZ.SM");
  if (!session.post.machine_loaded) return;

  auto& host = fuzz.host;
  host.files.queue(fuzz.folder() + "/FUZZ.PAY");
  host.files.queue(fuzz.folder() + "/FUZZ.PRG");
  wyndra::fuzz::answer_dialogs_plainly(host, 16);

  std::string control_name(30, ' ');
  wyndra::postprocess_pay(session, machine_type, 0, control_name, 0, 30);
}
