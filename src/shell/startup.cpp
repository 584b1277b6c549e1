#include "shell/startup.h"

#include <filesystem>

#include "shell/main_window_procedure.h"
#include "shell/session.h"

namespace wyndra {
namespace {

std::string folder_of(const std::string& exe_path) {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::absolute(exe_path, ec);
  if (ec) p = exe_path;
  return p.parent_path().string();
}

}  // namespace

int run_program(platform::Host& host, const std::vector<std::string>& arguments) {
  Session session(host);
  auto& shell = session.shell;
  shell.start_time = host.system().monotonic_seconds();
  shell.exe_path = arguments.empty() ? std::string("wyndra") : arguments[0];
  shell.program_folder = folder_of(shell.exe_path);
  shell.log_path = shell.program_folder + "/wyndra.log";
  if (!shell.log.open(shell.log_path)) {
    host.dialogs().message_box("Log Open Error - Wyndra already running?", "Wyndra");
    return 1;
  }
  shell.user_name = host.system().user_name();

  MainWindowProcedure procedure(session);
  host.main_window().create("Wyndra", procedure);
  const int status = host.run_message_loop();
  shell.log.close();
  return status;
}

}  // namespace wyndra
