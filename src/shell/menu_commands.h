#pragma once

#include <exception>
#include <span>
#include <string_view>

namespace wyndra {

struct Session;
namespace platform {
class Dialog;
}

// One menu command of the main window: its identifier, the routine it runs
// (for the log and the tests) and the handler with its fixed arguments.
struct MenuCommand {
  int id;
  std::string_view entry_point;
  void (*run)(Session& session, int first, int second);
  int first = 0;
  int second = 0;
};

// Every command the main window dispatches, in menu order.
std::span<const MenuCommand> menu_commands();

// The command with this identifier, or nullptr.
const MenuCommand* find_menu_command(int id);

// Runs a command identifier as the main window receives it (its low 16 bits
// count). Identifiers 201..203 are accepted and do nothing. false when the
// identifier is no command, so that the default handling gets it.
bool dispatch_menu_command(Session& session, int id);

// A modeless dialog closed by an exception from its handler, reported as a
// failed command is: in the log and to the user; the session goes on.
void report_failed_dialog(Session& session, const platform::Dialog& dialog,
                          std::exception_ptr failure);

}  // namespace wyndra
