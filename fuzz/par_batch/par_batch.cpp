// "Batch Process PAR files": a batch list and the parameter file it names
// run without their sheets. The input holds the batch list (FUZZ.PAR) and,
// after a line "~~~~~", the parameter file, written under the first name
// the list gives (when that is a bare name). No dialog opens in a batch;
// one that did would take its first answer.
#include <string>

#include "base/folder_paths.h"
#include "designs/axisymmetric/formwiz_commands.h"
#include "fuzz_session.h"
#include "fuzz_target.h"

namespace {

std::string first_listed_name(std::string_view list) {
  list.remove_prefix(std::min(list.find('\n'), list.size()));
  while (!list.empty()) {
    list.remove_prefix(1);
    std::string_view line = list.substr(0, list.find('\n'));
    list.remove_prefix(line.size());
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.remove_suffix(1);
    if (line.empty() || line.front() == '$') continue;
    const std::string name(line.substr(0, 80));
    if (wyndra::is_bare_name(name) && name != "FUZZ.PAR" && name != "wyndra.log") return name;
    break;
  }
  return "P1.PAR";
}

}  // namespace

WYNDRA_FUZZ_TARGET(par_batch) {
  const auto parts = wyndra::fuzz::split_input(input, 2);
  wyndra::fuzz::FuzzSession fuzz;
  fuzz.write_file("FUZZ.PAR", parts[0]);
  fuzz.write_file(first_listed_name(parts[0]), parts[1]);
  fuzz.host.files.queue(fuzz.folder() + "/FUZZ.PAR");
  wyndra::fuzz::answer_dialogs_plainly(fuzz.host, 4);
  wyndra::run_par_batch(fuzz.session);
}
