/*
 * Takes the program from its argument list to a running message loop and back to an exit status.
 * run_program creates the session and the window procedure, start_program carries out the steps,
 * and the loop is entered only when that returns 0. The order matters: the folders decide where
 * the log goes, the log is open before the first line is written, the defaults precede the units
 * switch, and the menu is built from the loaded language before the main window is created.
 * Results that other code shares are kept in session.program.
 */
#include "shell/startup.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <exception>
#include <filesystem>
#include <new>
#include <optional>
#include <string_view>
#include <utility>

#include "base/catalogue.h"
#include "base/edit_format.h"
#include "base/fatal_stop.h"
#include "base/folder_paths.h"
#include "base/session.h"
#include "base/text_output.h"
#include "shell/connect_layers.h"
#include "shell/main_menu.h"
#include "shell/main_window_procedure.h"
#include "shell/menu_commands.h"
#include "shell/window_positions.h"

namespace wyndra {
namespace {

constexpr std::string_view kLogOpenError = "Log Open Error - Wyndra already running?";
constexpr std::string_view kInitialisationError = "Error initializing Wyndra";
constexpr std::string_view kUnknownUser = "unknown_user";
constexpr std::size_t kUserNameCapacity = 80;  // with the terminating NUL
constexpr std::size_t kArgumentCapacity = 80;
constexpr std::size_t kProductLineWidth = 50;

// When format_int gives no value the result is an empty string, so a clock text gets shorter and
// start-up goes on.
std::string formatted_int(std::string_view format, long long value) {
  return format_int(format, value).value_or(std::string());
}

// Minutes east of UTC for the local time now; 0 when the OS cannot say.
int utc_offset_minutes() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (!localtime_r(&now, &local)) return 0;
  // tm_gmtoff is in seconds and negative west of UTC: 19800 gives 330, -12600 gives -210.
  return static_cast<int>(local.tm_gmtoff / 60);
}

void note_start_time(Session& session) {
  auto& window = session.program.window;
  const platform::DateTime now = session.host.system().local_time();
  const int zone = utc_offset_minutes();
  // The zone offset sits between the date and the time, so the hour is the fifth value, not the
  // fourth.
  window.clock_values = {now.year, now.month,  now.day,    zone,
                         now.hour, now.minute, now.second, now.millisecond};
  window.clock_date = formatted_int("(I4.4)", now.year) + formatted_int("(I2.2)", now.month) +
                      formatted_int("(I2.2)", now.day);
  window.clock_time = formatted_int("(I2.2)", now.hour) + formatted_int("(I2.2)", now.minute) +
                      formatted_int("(I2.2)", now.second) + "." +
                      formatted_int("(I3.3)", now.millisecond);
  // The sign is split off so that quotient and remainder are both positive: -210 minutes become
  // 210, then 3 and 30, and the text reads "-0330".
  const int zone_size = zone < 0 ? -zone : zone;
  window.clock_zone = std::string(zone < 0 ? "-" : "+") + formatted_int("(I2.2)", zone_size / 60) +
                      formatted_int("(I2.2)", zone_size % 60);
  // Seconds since local midnight: 13:45:30.250 gives 46800 + 2700 + 30 + 0.25 = 49530.25.
  float seconds = static_cast<float>(now.hour) * 3600.0f + static_cast<float>(now.minute) * 60.0f +
                  static_cast<float>(now.second) + static_cast<float>(now.millisecond) / 1000.0f;
  while (seconds < 0) seconds += 86400.0f;
  window.start_seconds = seconds;
  // Taken from the monotonic clock, so differences from it are not upset when the wall clock is
  // set; start_seconds above is a time of day.
  session.program.start_time = session.host.system().monotonic_seconds();
}

// The folder of the program: that of the path it was started by, or, for a
// bare name, that of the program of the name on PATH, as the shell found it
// (the working folder at start when there is none). A link is followed to
// the program it leads to, so that an installed link finds the program's own
// folder. Kept as an absolute path so that settings stay there when the
// working folder moves.
std::string folder_of(Session& session, const std::string& exe_path) {
  namespace fs = std::filesystem;
  // The filesystem calls that take this code report failure through it instead of throwing, and
  // each step below then falls back to the path it had before.
  std::error_code ec;
  fs::path program = exe_path.empty() ? fs::path("wyndra") : fs::path(exe_path);
  // A name with a folder part, such as "./wyndra", is taken as given; only a bare name is searched
  // for on PATH.
  if (!program.has_parent_path()) {
    const std::string search = session.host.system().environment("PATH").value_or("");
    // The "<=" lets an empty last element count. With "/bin:" the first pass covers 0 to 4, the
    // second starts at 5, equal to the size, and tries "."; start then becomes 6 and the loop
    // ends. An empty PATH tries "." once in the same way.
    for (std::size_t start = 0; start <= search.size();) {
      // With no further colon, find returns npos, and the minimum cuts that down to the end of the
      // text.
      const std::size_t end = std::min(search.find(':', start), search.size());
      const fs::path candidate =
          fs::path(end == start ? "." : search.substr(start, end - start)) / program;
      const fs::perms perms = fs::status(candidate, ec).permissions();
      // Directories and files without the owner's execute bit are passed over, and the first match
      // in PATH order wins.
      if (fs::is_regular_file(candidate, ec) &&
          (perms & fs::perms::owner_exec) != fs::perms::none) {
        program = candidate;
        break;
      }
      start = end + 1;
    }
  }
  // If the search found nothing, the name is still bare and is resolved against the working
  // folder.
  fs::path absolute = fs::absolute(program, ec);
  if (ec) absolute = program;
  const fs::path real = fs::weakly_canonical(absolute, ec);
  if (!ec) absolute = real;
  return absolute.parent_path().lexically_normal().string();
}

std::string product_line(const Session& session) {
  std::string line =
      "Wyndra " + format_real("(F10.2)", session.program.program_version).value_or("");
  // The format pads the number to ten places, so 9.31 is preceded by six blanks after "Wyndra ";
  // the cut at 50 characters only limits longer lines.
  return line.substr(0, kProductLineWidth);
}

// Removes blanks and NULs at the end only; leading ones stay. The result is a copy, independent of
// the text passed in.
std::string trimmed(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.remove_suffix(1);
  return std::string(text);
}

void set_start_defaults(Session& session) {
  auto& graphics = session.graphics;
  graphics.mandrel_colour = platform::rgb(255, 0, 0);
  graphics.envelope_colour = platform::rgb(0, 0, 255);
  graphics.envelope_text_colour = platform::rgb(0, 0, 0);
  graphics.grey_colour = platform::rgb(128, 128, 128);
  session.path.marker_colour = platform::rgb(0, 0, 255);
  graphics.path_colour = platform::rgb(255, 0, 255);
  session.path.white_colour = platform::rgb(255, 255, 255);
  // Index 0 holds a plain 0 and the colours run from 1 to 16, for example 1 red, 4 blue and 16
  // yellow. Reordering the entries changes what each index yields.
  graphics.colour_table = {0,
                           platform::rgb(255, 0, 0),
                           platform::rgb(0, 255, 0),
                           platform::rgb(0, 0, 0),
                           platform::rgb(0, 0, 255),
                           platform::rgb(255, 0, 255),
                           platform::rgb(0, 255, 255),
                           platform::rgb(128, 0, 0),
                           platform::rgb(0, 128, 0),
                           platform::rgb(128, 128, 0),
                           platform::rgb(0, 0, 128),
                           platform::rgb(128, 0, 128),
                           platform::rgb(0, 128, 128),
                           platform::rgb(128, 128, 128),
                           platform::rgb(192, 192, 192),
                           platform::rgb(255, 255, 255),
                           platform::rgb(255, 255, 0)};
  graphics.clip_planes_on = 0;
  graphics.clip_x_plane1 = -5.0;
  graphics.clip_x_plane2 = 5.0;
  session.program.pi_value = 3.14159265358979;
  session.designs.spine_path_flag = 0;
  session.program.length_unit_name = "MM";
  session.program.inch_units = false;
}

// The point database at its configured capacity (the fibre path store is
// allocated with the session).
void allocate_shared_tables(Session& session) {
  auto& mandrel = session.mandrel;
  const std::size_t nodes =
      static_cast<std::size_t>(mandrel.node_capacity < 0 ? 0 : mandrel.node_capacity);
  // The larger of the two sizes is used, so a table that is already bigger is not cut. A failed
  // allocation is caught in startup_init.
  mandrel.node_xyz.resize(std::max(mandrel.node_xyz.size(), nodes));
  mandrel.node_value.resize(std::max(mandrel.node_value.size(), nodes));
}

// The value after the first "/units" that is followed by a readable argument.
std::optional<std::string> units_switch(const std::vector<std::string>& arguments) {
  // An argument longer than 80 characters counts as unreadable, both as the switch and as its
  // value.
  auto readable = [&](std::size_t k) {
    return k < arguments.size() && arguments[k].size() <= kArgumentCapacity;
  };
  for (std::size_t k = 1; k < arguments.size(); ++k) {
    // The search starts after the program's own name, and the match is case-sensitive: "/UNITS" is
    // not recognised. If "/units" has no readable value, the search moves on to the next argument.
    if (!readable(k) || trimmed(arguments[k]) != "/units") continue;
    if (readable(k + 1)) return trimmed(arguments[k + 1]);
  }
  return std::nullopt;
}

void apply_units_switch(Session& session) {
  std::optional<std::string> value = units_switch(session.program.arguments);
  // No switch, or a blank value, leaves the millimetre defaults in place.
  if (!value || value->empty()) return;
  // Folds ASCII letters only, so "inch" and "Inch" both match "INCH" below whatever the locale.
  for (char& c : *value)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  auto& program = session.program;
  if (*value == "INCH" || *value == "MM") {
    program.inch_units = *value == "INCH";
    program.length_unit_name = *value;
    text_window_write(session, "Units set from comamnd line:");
    text_window_write(session, "$LEN_UNIT_NAME=" + *value);
    return;
  }
  // Any other value, such as "CM", means millimetres, without a message.
  program.inch_units = false;
  program.length_unit_name = "MM";
}

std::string user_name_of(platform::SystemServices& system) {
  // Trailing NULs are dropped before the length is tested, so 79 characters pass and 80 do not.
  // trimmed only serves to detect a blank name; the name returned keeps its trailing blanks.
  std::string name = system.user_name();
  while (!name.empty() && name.back() == '\0') name.pop_back();
  // The name must fit its field with the terminating NUL.
  if (name.size() >= kUserNameCapacity || trimmed(name).empty()) return std::string(kUnknownUser);
  return name;
}

// The 1 returned here passes through start_program and run_program to become the exit status.
int initialisation_failed(Session& session) {
  // The start-up failures show their fixed texts with OK and no icon.
  session.host.dialogs().message_box(std::string(kInitialisationError), "Error",
                                     platform::BoxIcon::none);
  open_text_window(session, 0);
  return 1;
}

}  // namespace

void open_text_window(Session& session, int mode) {
  auto& window = session.program.window;
  // Mode 0 marks the text window closed after a last error sweep; any other mode opens it at the
  // position worked out for the screen.
  if (mode == 0) {
    cc_GetLastError(session);
    window.text_window_open = false;
    return;
  }
  window.text_window_open = true;
  window_rect_from_screen(session, 1, window.console_rect);
  session.host.system().set_window_rect(platform::WindowId::text, window.console_rect);
  text_window_write(session, "-");
}

void startup_init(Session& session) {
  auto& program = session.program;
  // Gives the language a value within 1..3 before load_language runs.
  program.catalogue.language_mode = 1;
  const std::string product = product_line(session);
  program.about_text = product;
  cc_GetLastError(session);
  program.log.write_line(" " + product);
  try {
    // Only running out of memory is turned into a fatal stop here; other exceptions pass to the
    // caller.
    allocate_shared_tables(session);
  } catch (const std::bad_alloc&) {
    fatal_stop(session, "Insufficent Memory");
  }
  cc_GetLastError(session);
  set_start_defaults(session);
  // Has to follow set_start_defaults, which would otherwise overwrite the chosen unit with
  // millimetres.
  apply_units_switch(session);
  cc_GetLastError(session);
}

int start_program(Session& session, const std::vector<std::string>& arguments,
                  platform::MainWindowEvents& procedure) {
  auto& program = session.program;
  auto& host = session.host;
  connect_higher_layers(session);
  // The handler holds a reference to the session, which is why run_program removes it before the
  // session ends.
  host.dialogs().on_dialog_failure = [&session](const platform::Dialog& dialog,
                                                std::exception_ptr failure) {
    report_failed_dialog(session, dialog, std::move(failure));
  };
  note_start_time(session);
  program.program_version = 9.31;
  program.program_version_no = 931;
  // The blank in "Wyndra 931" comes from the four-place format, which pads the three digits.
  program.window.window_title = "Wyndra" + formatted_int("(I4)", program.program_version_no);

  // Stored before startup_init, which reads the units switch from them.
  program.arguments = arguments;
  program.exe_path = arguments.empty() ? std::string() : arguments[0];
  program.program_folder = folder_of(session, program.exe_path);
  int error = choose_writable_folder(session);
  program.log_path = writable_file_path(session, "wyndra.log");
  // The log is opened only if a writable folder was found, so error keeps the first failure. A
  // failure here ends the start before the text window or the menu exists.
  if (error == 0 && !program.log.open(program.log_path)) error = program.log.error();
  if (error != 0) {
    // A held lock is a second instance; anything else is said as it is.
    const bool running = error == EWOULDBLOCK || error == EAGAIN;
    host.dialogs().message_box(running ? std::string(kLogOpenError)
                                       : "Wyndra cannot create its log file in " +
                                             program.writable_folder + ": " + std::strerror(error),
                               "Error", platform::BoxIcon::none);
    return 1;
  }
  program.log.write_line(" Wyndra Version : V" +
                         format_real("(F0.2)", program.program_version).value_or(""));
  program.log.write_line(" Wyndra exe location : " + program.program_folder);
  program.log.write_line(" Wyndra writes its own files in : " + program.writable_folder);

  open_text_window(session, 1);
  startup_init(session);
  load_language(session, 0);
  // The build already shows the menu, but the main window does not exist yet; hence the second
  // show_main_menu once it has been created.
  build_main_menu(session);
  if (!program.window.main_menu_made) return initialisation_failed(session);

  platform::Rect placement;
  window_rect_from_screen(session, 0, placement);
  auto& main_window = host.main_window();
  main_window.create(program.window.window_title, procedure);
  if (!main_window.exists()) return initialisation_failed(session);
  host.system().set_window_rect(platform::WindowId::main, placement);
  // Drops what creating and placing the window left behind, so that the next sweep does not log
  // it.
  program.pending_os_error = 0;
  main_window.canvas().select_pen(platform::rgb(0, 0, 0), 1);
  cc_GetLastError(session);
  const platform::Size client = main_window.canvas().client_size;
  program.window.client_rect = {0, 0, client.width, client.height};
  show_main_menu(session);

  program.user_name = user_name_of(host.system());

  for (int i = 0; i < 4; ++i) text_window_write(session, "-");
  text_window_write(session, product_line(session));
  text_window_write(session, "-");
  text_window_write(session, "-");
  return 0;
}

int run_program(platform::Host& host, const std::vector<std::string>& arguments) {
  // Declared before the procedure, which keeps a reference to it: locals are destroyed in reverse
  // order, so the session outlives the procedure.
  Session session(host);
  MainWindowProcedure procedure(session);
  const int started = start_program(session, arguments, procedure);
  // After a failed start the loop is not entered and the start's own status is returned.
  const int status = started != 0 ? started : host.run_message_loop();
  // The session ends here; the host may outlive it.
  host.dialogs().on_dialog_failure = nullptr;
  return status;
}

}  // namespace wyndra
