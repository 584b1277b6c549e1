#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "../support/scratch_folder.h"
#include "base/session.h"
#include "platform/fake/fake_host.h"
#include "shell/main_window_procedure.h"
#include "shell/startup.h"

namespace wyndra::testing {

// The program started on the fake host from a scratch program folder, with
// its main window up and the events of that window going to `procedure`.
struct StartedProgram {
  // prepare, when given, puts files into the program folder before the start.
  explicit StartedProgram(std::vector<std::string> switches = {},
                          const std::function<void(const ScratchFolder&)>& prepare = {}) {
    if (prepare) prepare(folder);
    std::vector<std::string> arguments{(folder / "wyndra").string()};
    arguments.insert(arguments.end(), switches.begin(), switches.end());
    start_status = start_program(session, arguments, procedure);
  }

  std::vector<std::string> lines() const { return host.text.lines(); }
  bool wrote(std::string_view line) const {
    const auto all = lines();
    return std::find(all.begin(), all.end(), line) != all.end();
  }
  // Forgets what start-up wrote, so that a command's own output stands alone.
  void clear_output() {
    host.text = platform::fake::FakeTextWindow();
    host.dialog_host.boxes.clear();
    host.dialog_host.shown.clear();
    host.files.requests.clear();
  }

  ScratchFolder folder;
  platform::fake::FakeHost host;
  Session session{host};
  MainWindowProcedure procedure{session};
  int start_status = -1;
};

}  // namespace wyndra::testing
