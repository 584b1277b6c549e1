// The fibre path file reader by name, as Fibre Path Modify and Create Payout
// load a path, with the mandrel the file names; a path that reads is written
// back, forwards and reversed. The input holds two parts, cut at a line
// "~~~~~": the fibre path file FUZZ.FIB and the mandrel, written under the
// name on the path file's second line.
#include <string>

#include "base/folder_paths.h"
#include "fuzz_session.h"
#include "fuzz_target.h"
#include "path/fibre_path_file.h"

namespace {

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\r' || text.back() == '\t'))
    text.remove_suffix(1);
  return text;
}

// The name in columns 2 to 31 of the second line, where the reader looks
// for the mandrel.
std::string mandrel_name(std::string_view fib) {
  const auto first = fib.find('\n');
  if (first == std::string_view::npos) return "FUZZ.MND";
  std::string_view line = fib.substr(first + 1);
  line = line.substr(0, line.find('\n'));
  line = trimmed(line.substr(line.empty() ? 0 : 1, 30));
  const std::string name(line);
  if (name.empty() || !wyndra::is_bare_name(name) || name == "FUZZ.FIB" || name == "OUT.FIB" ||
      name == "OUTRV.fib" || name == "wyndra.log")
    return "FUZZ.MND";
  return name;
}

}  // namespace

WYNDRA_FUZZ_TARGET(fibre_path_file) {
  const auto parts = wyndra::fuzz::split_input(input, 2);
  wyndra::fuzz::FuzzSession fuzz;
  wyndra::Session& session = fuzz.session;
  fuzz.write_file("FUZZ.FIB", parts[0]);
  fuzz.write_file(mandrel_name(parts[0]), parts[1]);
  session.program.fibre_file_name = "FUZZ.FIB";
  int status = 0;
  wyndra::read_fib_file(session, 0, status);
  if (status != 0) return;
  // The reversed copy of a joining path is offered by a question: Yes.
  wyndra::fuzz::click_in_next_dialog(fuzz.host, 3);
  session.program.fibre_file_name = "OUT.FIB";
  wyndra::write_fib_file(session, 0, status);
}
