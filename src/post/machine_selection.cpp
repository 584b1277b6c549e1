/*
 * Finds a machine configuration file, reads it into the session and fits the machine type menu to
 * it. The path comes from a given name, the start-up search or the chooser; read_configuration
 * then loads the file, and rebuild_machine_type_menu trims the menu by the values in
 * session.post.sm. The flag machine_loaded links the calls: once it is set, a call without a name
 * and with a mode other than 1 goes straight to the menu.
 */
#include "post/machine_selection.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "base/catalogue.h"
#include "base/folder_paths.h"
#include "base/main_menu_bar.h"
#include "base/question_dialog.h"
#include "base/select_file.h"
#include "base/session.h"
#include "base/text_editor.h"
#include "base/text_output.h"
#include "base/warnings.h"
#include "platform/menu_model.h"
#include "post/config/sm_reader.h"
#include "post/config/sm_text.h"
#include "post/machine_type_menu.h"
#include "post/machine_types.h"

namespace wyndra {
namespace {

constexpr std::size_t kArgumentCapacity = 256;
constexpr int kChosenNameCapacity = 132;

// The session's folder goes before that of the process. If the system cannot tell the latter, the
// error code overload gives an empty string and does not throw.
std::string working_folder(const Session& session) {
  if (!session.program.current_folder.empty()) return session.program.current_folder;
  std::error_code ec;
  return std::filesystem::current_path(ec).string();
}

// The file called name in folder, matched ignoring case when the exact name
// is not there; the plain join when neither exists.
std::string file_in(const std::string& folder, std::string_view name) {
  if (auto found = find_file_ignoring_case(folder, name)) return *found;
  std::string path = folder;
  if (!path.empty() && path.back() != '/') path += '/';
  path += name;
  return path;
}

bool file_exists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

// The argument after "/machine" (letter case counts); the last argument is
// never taken as the switch. Empty when there is none.
std::string machine_argument(const std::vector<std::string>& arguments) {
  // n is the index of the last argument. For {program, "/machine", "a.sm"} it is 2, so i = 1 finds
  // the switch and "a.sm" is returned; with the switch last, n is 1 and there is no value to take.
  const std::size_t n = arguments.empty() ? 0 : arguments.size() - 1;
  if (n < 2) return {};
  for (std::size_t i = 1; i + 1 <= n; ++i) {
    if (arguments[i].size() > kArgumentCapacity) continue;
    const std::string_view argument = arguments[i];
    // Trailing blanks after the switch do not count. For an argument of blanks alone, npos + 1
    // wraps to 0 and the compared text is empty.
    if (argument.substr(0, argument.find_last_not_of(' ') + 1) != "/machine") continue;
    // A value that is too long is passed over and the search goes on, so a later "/machine" can
    // still supply one.
    if (arguments[i + 1].size() <= kArgumentCapacity) return arguments[i + 1];
  }
  return {};
}

// The start-up search: "/machine", then "default.sm"; empty when neither.
std::string startup_file(Session& session) {
  const std::string& folder = session.program.program_folder;
  const std::string argument = machine_argument(session.program.arguments);
  if (!argument.empty()) {
    text_window_write(session, "/machine " + argument);
    const std::string path = file_in(folder, argument);
    if (file_exists(path)) return path;
    // A file that is not there is an ordinary outcome of the search, so no error stays pending
    // while default.sm is tried.
    session.program.pending_os_error = 0;
  }
  const std::string path = file_in(folder, "default.sm");
  if (file_exists(path)) return path;
  session.program.pending_os_error = 0;
  return {};
}

// The chooser for machine configurations; empty when cancelled.
std::string chosen_file(Session& session) {
  std::string name;
  int name_length = 0;
  int status = 0;
  select_file(session, 8, 1, name, kChosenNameCapacity, name_length, ".SM", 0, status);
  // An empty path tells select_machine_file to stop before it touches the configuration or the
  // menu.
  if (status != 0) return {};
  return file_in(working_folder(session), trim_blanks(name));
}

void read_configuration(Session& session, const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  session.program.pending_os_error = 0;
  text_window_write(session, "sm file=" + path);
  if (!file) return;
  // These are set only once the file is open, so a failed open keeps the earlier configuration.
  // They are set before the reading, so a file with errors in it still counts as loaded.
  session.post.machine_file_path = path;
  session.post.machine_loaded = true;
  const int errors = read_sm_file(session, file);
  if (errors < 1) {
    console_write_msg(session, 785);
  } else {
    warning_beep(session);
    warning_box_by_number(session, 403);
    view_errors_in_notepad(session);
  }
}

}  // namespace

void select_machine_file(Session& session, int mode, std::optional<std::string_view> name) {
  // A name made of blanks alone counts as no name, and the mode then decides.
  const std::string_view given = name ? trim_blanks(*name) : std::string_view{};
  std::string path;
  if (!given.empty()) {
    path = file_in(working_folder(session), given);
  } else if (mode != 1 && session.post.machine_loaded) {
    rebuild_machine_type_menu(session);
    return;
  } else {
    if (mode != 1) path = startup_file(session);
    if (path.empty()) path = chosen_file(session);
    if (path.empty()) return;
  }
  read_configuration(session, path);
  rebuild_machine_type_menu(session);
}

void append_machine_type_items(Session& session) {
  auto& popups = session.program.window.main_menu.popups();
  // Without the post-process popup there is nothing to append to, and indexing it would run past
  // the end.
  if (popups.size() <= kNcPostProcessMenu) return;
  for (const auto& row : kMachineTypeMenu)
    platform::append_item(popups[kNcPostProcessMenu], row.command,
                          get_message_utf8(session, row.caption_message));
}

void rebuild_machine_type_menu(Session& session) {
  platform::MenuBar& menu = session.program.window.main_menu;
  // The items are taken out before they are appended again; otherwise those still in the menu
  // would appear twice, and items trimmed earlier could not return to their place in the order.
  for (const auto& row : kMachineTypeMenu) {
    if (row.machine_type == 0 || row.command == 0) continue;
    menu.remove(row.command);
  }
  append_machine_type_items(session);
  const SmValues& sm = session.post.sm;
  for (const auto& row : kMachineTypeMenu) {
    if (row.machine_type == 0 || row.command == 0) continue;
    // A machine with just the first three axes, flags {1, 1, 1, 0, 0, 0}, keeps commands 405 to
    // 408 (types 1, 9, 5 and 8), less those switched off; the other twelve need an eye axis.
    if (machine_type_switched_off(sm.user_set_pp_opt_off, row.machine_type) ||
        !machine_has_required_axes(sm.axis_present, row.machine_type))
      menu.remove(row.command);
  }
  show_main_menu(session);
}

void view_errors_in_notepad(Session& session) {
  int answer = 0;
  ask_yes_no(session, 402, answer, 0);
  if (answer != 1) return;
  view_in_text_editor(session, session.program.log_path);
}

}  // namespace wyndra
