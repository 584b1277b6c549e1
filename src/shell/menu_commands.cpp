/*
 * Connects the main window's command identifiers to the routines of the other layers.
 * dispatch_menu_command looks an identifier up in kMenuCommands, and the entry found runs its
 * handler with the two fixed integers stored beside it. The small handlers above the table give
 * those routines one common signature and supply the status variables, mode numbers and follow-up
 * redraws they need. An exception from a handler is reported and goes no further, so the message
 * loop keeps running.
 */
#include "shell/menu_commands.h"

#include <algorithm>
#include <exception>
#include <string>
#include <utility>

#include "analysis/analysis_commands.h"
#include "analysis/payout_creation/create_payout.h"
#include "base/catalogue.h"
#include "base/help_topics.h"
#include "base/last_resort.h"
#include "base/question_dialog.h"
#include "base/session.h"
#include "base/text_output.h"
#include "base/warnings.h"
#include "designs/axisymmetric/formwiz_commands.h"
#include "designs/shaped/shaped_commands.h"
#include "graphics/drawing_primitives.h"
#include "graphics/gl/scene_build.h"
#include "graphics/graphics_commands.h"
#include "mandrel/iges_command.h"
#include "mandrel/mandrel_commands.h"
#include "path/patch_winding.h"
#include "path/path_commands.h"
#include "payout/payout_commands.h"
#include "platform/dialog_model.h"
#include "platform/text_encoding.h"
#include "post/machine_selection.h"
#include "post/payout_file_check.h"
#include "post/post_commands.h"
#include "shell/design_and_post_runs.h"
#include "shell/main_menu.h"
#include "shell/main_window_procedure.h"
#include "shell/update_check.h"
#include "shell/window_positions.h"

namespace wyndra {
namespace {

constexpr int kYes = 1;
constexpr int kNameCapacity = 30;
constexpr int kMeshView = 2;  // display mode: the mesh and its fibre path

// The unnamed last parameter is there so that the function fits MenuCommand::run; the table passes
// mode 0 for command 101 and 1 for 102.
void xr_entry(Session& session, int mode, int) {
  mandrel_xr_entry(session, mode);
}

void set_materials(Session& session, int mode, int) {
  int status = 0;
  select_materials(session, mode, status);
}

// Three entries share this handler with winding type 15 and differ in mode: 104 passes 0, 106
// passes 1 and 504 passes 5. join_path calls the same command directly with type 13.
void patch_winding(Session& session, int mode, int winding_type) {
  patch_winding_command(session, mode, winding_type);
}

// The wizard's joining path, or the interactive one when the user declines.
void join_path(Session& session, int, int) {
  // Starts at a value other than kYes, so an answer left untouched leads to the interactive path.
  int answer = 0;
  ask_yes_no(session, 769, answer, 0);
  if (answer == kYes) {
    int result = 0;
    joining_path_wizard(session, result, 124);
    return;
  }
  patch_winding_command(session, 0, 13);
}

void create_payout_path(Session& session, int, int) {
  int status = 0;
  create_payout(session, 0, 1, 0, status);
}

void view_payout(Session& session, int mode, int) {
  view_pay_file(session, mode);
}

void exit_program(Session& session, int, int) {
  close_main_window(session);
}

void vessel_with_endcaps(Session& session, int, int) {
  vessel_endcap_command(session);
}

// The type code comes from the table and does not follow the identifier: 302 runs type 7 and 303
// runs type 18. Moving a menu item therefore must not change its code.
void formwiz_design(Session& session, int type_code, int) {
  run_formwiz_design(session, type_code);
}

void check_payout_file(Session& session, int, int) {
  payout_file_check(session);
}

void automated_axsym(Session& session, int, int) {
  int status = 0;
  // Passed at its full length of 30 blanks, not as an empty string.
  std::string work_file_name(kNameCapacity, ' ');
  autofib_design(session, status, work_file_name, 0);
}

void par_batch(Session& session, int, int) {
  run_par_batch(session);
}
void t_winding(Session& session, int, int) {
  t_winding_command(session);
}
void export_strings(Session& session, int, int) {
  dumpmenu(session);
}
void multi_bend(Session& session, int, int) {
  mbd_winding(session);
}
void cam_shape(Session& session, int, int) {
  cam_winding(session);
}

void transfer_to_winder(Session& session, int, int) {
  transfer_nc_program(session);
}

void combined_winding_editor(Session& session, int combined, int) {
  open_combined_winding_editor(session, combined);
}

// The chooser may change the machine types the menu offers.
void select_winding_machine(Session& session, int, int) {
  // build_main_menu passes 0 in this place. Both callers show the menu only after the selection
  // has returned, so that changed machine types appear.
  select_machine_file(session, 1);
  show_main_menu(session);
}

void configuration_viewer(Session& session, int, int) {
  sm_data_dialog_proc(session, 117);
}

void post_process(Session& session, int machine_type, int) {
  run_post_processor(session, machine_type);
}

void convert_dxf(Session& session, int mode, int) {
  int status = 0;
  EXTDXF(session, mode, status);
}

void stress_analysis(Session& session, int mode, int) {
  // stress_analysis_main receives only the session, so the mode has to be stored before the call:
  // 1 for command 502, 2 for command 503.
  session.analysis.analysis_mode = mode;
  stress_analysis_main(session);
}

// Takes effect at the next command that draws.
void opengl_switch(Session& session, int, int) {
  // Zero turns to 1 and any other value to 0. The value for "on" must be exactly 1, since
  // convert_stl compares with 1 before it builds a scene.
  auto& opengl_on = session.program.opengl_on;
  if (opengl_on == 0) {
    opengl_on = 1;
    text_window_write(session, "OpenGL Graphics ON");
  } else {
    opengl_on = 0;
    text_window_write(session, "OpenGL Graphics OFF");
  }
}

void iges_import(Session& session, int, int) {
  iges_import_command(session);
}

void useful_calculations(Session& session, int, int) {
  run_useful_calculations(session);
}

void save_positions(Session& session, int, int) {
  save_window_positions(session);
}
void restore_positions(Session& session, int, int) {
  restore_window_positions(session);
}

// The main window turns to the mesh just converted, without the fibre path
// of the mandrel before it.
void convert_stl(Session& session, int flag, int) {
  int status = 0;
  // An import that does not succeed leaves the path count and display mode as they were, so the
  // window keeps its earlier view.
  if (!stl_import(session, flag, status)) return;
  session.payout.path_count = 0;
  session.program.display_mode = kMeshView;
  // The scene is built after the path count and mode are set and before the redraw, so that the
  // redraw finds the new mesh.
  if (session.program.opengl_on == 1) build_3d_scene(session, kMeshView);
  redraw_main_window(session);
}

void convert_mcl(Session& session, int, int) {
  mcl_to_mpf(session);
}

void help_index(Session& session, int, int) {
  show_help_topic(session, 0);
}

void about_box(Session& session, int, int) {
  // Only the view is shortened by trailing blanks and NULs; the session's own text keeps its
  // length.
  std::string_view text = session.program.about_text;
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.remove_suffix(1);
  session.host.dialogs().message_box(platform::latin1_to_utf8(text), "About Wyndra",
                                     platform::BoxIcon::information);
}

void updates(Session& session, int, int) {
  check_for_updates(session);
}

void web_help_question(Session& session, int, int) {
  int answer = 0;
  ask_yes_no(session, 1809, answer, 0);
  // Any answer other than yes, including the initial 0, turns web help off.
  session.program.web_help = answer == kYes ? 1 : 0;
}

void switch_language(Session& session, int mode, int) {
  // Loading comes first because the menu build fetches its captions from the catalogue. The table
  // passes 1 or -1 as the mode, while start_program passes 0.
  load_language(session, mode);
  build_main_menu(session);
}

// Each row holds an identifier, a name for failure reports, a handler and up to two arguments,
// which default to 0 when left out. The name plays no part in the lookup, so several rows may
// share one. Identifiers must be unique, as the search stops at the first match, and must agree
// with those in the menu's item tables. For example, 411 calls run_post_processor with machine
// type 2.
constexpr MenuCommand kMenuCommands[] = {
    {101, "mandrel_xr_entry", xr_entry, 0},
    {102, "mandrel_xr_entry", xr_entry, 1},
    {103, "select_materials", set_materials, 1},
    {104, "patch_winding_command", patch_winding, 0, 15},
    {105, "patch_winding_command", join_path},
    {106, "patch_winding_command", patch_winding, 1, 15},
    {107, "create_payout", create_payout_path},
    {108, "view_pay_file", view_payout, 2},
    {109, "view_pay_file", view_payout, 5},
    {110, "close_main_window", exit_program},
    {301, "vessel_endcap_command", vessel_with_endcaps},
    {302, "formwiz_dispatch", formwiz_design, 7},
    {303, "formwiz_dispatch", formwiz_design, 18},
    {304, "formwiz_dispatch", formwiz_design, 4},
    {305, "formwiz_dispatch", formwiz_design, 10},
    {306, "formwiz_dispatch", formwiz_design, 11},
    {307, "formwiz_dispatch", formwiz_design, 19},
    {308, "formwiz_dispatch", formwiz_design, 13},
    {309, "formwiz_dispatch", formwiz_design, 2},
    {310, "formwiz_dispatch", formwiz_design, 1},
    {311, "formwiz_dispatch", formwiz_design, 22},
    {312, "formwiz_dispatch", formwiz_design, 6},
    {313, "formwiz_dispatch", formwiz_design, 8},
    {314, "formwiz_dispatch", formwiz_design, 9},
    {315, "formwiz_dispatch", formwiz_design, 20},
    {316, "formwiz_dispatch", formwiz_design, 12},
    {317, "formwiz_dispatch", formwiz_design, 16},
    {318, "formwiz_dispatch", formwiz_design, 15},
    {319, "formwiz_dispatch", formwiz_design, 21},
    {320, "payout_file_check", check_payout_file},
    {321, "autofib_design", automated_axsym},
    {322, "run_par_batch", par_batch},
    {323, "t_winding_command", t_winding},
    {324, "dumpmenu", export_strings},
    {325, "mbd_winding", multi_bend},
    {326, "cam_winding", cam_shape},
    {401, "transfer_nc_program", transfer_to_winder, 1, 0},
    {402, "open_combined_winding_editor", combined_winding_editor, 1},
    {403, "open_combined_winding_editor", combined_winding_editor, 0},
    {404, "select_machine_file", select_winding_machine},
    {4041, "sm_data_dialog_proc", configuration_viewer},
    {405, "postprocess_pay", post_process, 1},
    {406, "postprocess_pay", post_process, 9},
    {407, "postprocess_pay", post_process, 5},
    {408, "postprocess_pay", post_process, 8},
    {409, "postprocess_pay", post_process, 4},
    {410, "postprocess_pay", post_process, 10},
    {411, "postprocess_pay", post_process, 2},
    {412, "postprocess_pay", post_process, 12},
    {413, "postprocess_pay", post_process, 3},
    {414, "postprocess_pay", post_process, 13},
    {415, "postprocess_pay", post_process, 6},
    {416, "postprocess_pay", post_process, 7},
    {417, "postprocess_pay", post_process, 14},
    {418, "postprocess_pay", post_process, 11},
    {419, "postprocess_pay", post_process, 15},
    {420, "postprocess_pay", post_process, 16},
    {501, "EXTDXF", convert_dxf, 0},
    {502, "stress_analysis_main", stress_analysis, 1},
    {503, "stress_analysis_main", stress_analysis, 2},
    {504, "patch_winding_command", patch_winding, 5, 15},
    {505, "opengl_on", opengl_switch},
    {506, "iges_import_command", iges_import},
    {507, "useful_calculations_dialog_proc", useful_calculations},
    {509, "save_window_positions", save_positions},
    {510, "restore_window_positions", restore_positions},
    {511, "stl_import", convert_stl, 1},
    {513, "mcl_to_mpf", convert_mcl},
    {601, "show_help_topic", help_index},
    {602, "about_text", about_box},
    {603, "check_for_updates", updates},
    {604, "web_help", web_help_question},
    {605, "load_language", switch_language, 1},
    {606, "load_language", switch_language, -1},
};

}  // namespace

// The span refers to the constant table itself, so it stays valid for the whole run of the
// program.
std::span<const MenuCommand> menu_commands() {
  return kMenuCommands;
}

const MenuCommand* find_menu_command(int id) {
  // A linear search is needed because the rows are not sorted by number: 4041 stands between 404
  // and 405. The pointer returned leads into the constant table and is not the caller's to free.
  const auto it = std::find_if(std::begin(kMenuCommands), std::end(kMenuCommands),
                               [id](const MenuCommand& command) { return command.id == id; });
  return it == std::end(kMenuCommands) ? nullptr : &*it;
}

bool dispatch_menu_command(Session& session, int id) {
  // For example, 65637 is 65536 + 101 and therefore runs command 101.
  id &= 0xffff;
  // Must come before the lookup, since these identifiers have no row and would otherwise be
  // returned as unhandled.
  if (id >= 201 && id <= 203) return true;
  const MenuCommand* command = find_menu_command(id);
  if (!command) return false;
  try {
    command->run(session, command->first, command->second);
  } catch (...) {
    // The report uses the identifier and entry point of the row, giving a text such as "Command
    // 501 (EXTDXF)". std::current_exception has to be called inside the catch block, while the
    // exception is still being handled.
    report_stopped_work(
        session,
        "Command " + std::to_string(command->id) + " (" + std::string(command->entry_point) + ")",
        std::current_exception());
  }
  // True after a failure as well: the identifier was a command, and false would pass it on to the
  // default handling.
  return true;
}

// Called through the on_dialog_failure hook that start_program installs. It takes over the
// exception pointer and names the dialog by number and title.
void report_failed_dialog(Session& session, const platform::Dialog& dialog,
                          std::exception_ptr failure) {
  report_stopped_work(session,
                      "Dialog " + std::to_string(dialog.number()) + " (" + dialog.title() + ")",
                      std::move(failure));
}

}  // namespace wyndra
