// "T Winding": the workbench of the tee, a button menu (dialog 212) shown
// again after each action until OK or Cancel.
#include <array>
#include <memory>

#include "analysis/payout_creation/create_payout.h"
#include "base/catalogue.h"
#include "base/help_topics.h"
#include "base/main_menu_bar.h"
#include "base/question_dialog.h"
#include "base/session.h"
#include "designs/axisymmetric/framework/written_payout.h"
#include "designs/shaped/shaped_commands.h"
#include "designs/shaped/tee/pipe_payout_conversion.h"
#include "designs/shaped/tee/t_winding_dialog.h"
#include "designs/shaped/tee/tee_mandrel.h"
#include "designs/shaped/tee/tee_paths.h"
#include "designs/shaped/tee_reflection/tee_path_reflection.h"
#include "graphics/drawing_primitives.h"
#include "graphics/graphics_commands.h"
#include "path/fibre_path_file.h"
#include "path/path_commands.h"
#include "path/path_tool_support.h"

namespace wyndra {
namespace {

constexpr int kTeePathType = 41;
constexpr int kGeneralPathType = 15;
constexpr int kMsgSaveFibrePath = 179;  // "Save fibre path ?"
constexpr int kMsgCreatePayout = 180;   // "Create payout path ?"

// The mesh and its paths drawn again in the main window.
void redraw_mesh_view(Session& session) {
  // Set before the redraw, which is handed nothing but the session.
  session.program.display_mode = 2;
  redraw_main_window(session);
}

// The answer starts at 0, and only a 1 coming back counts as yes.
bool yes(Session& session, int message) {
  int answer = 0;
  ask_yes_no(session, message, answer, 0);
  return answer == 1;
}

// After a reflection or a parallel path: offer to save the path and to
// make its payout.
void save_and_payout(Session& session) {
  const PayoutState& path = session.payout;
  const CircuitRecord& last = path.circuit_table[static_cast<std::size_t>(path.path_count)];
  // The tests run left to right, so the question appears only when there is a path with points to
  // save: first 1 and count 1 give 2 and ask, first 1 and count 0 give 1 and do not.
  if (path.path_count > 0 && last.first + last.count >= 2 && yes(session, kMsgSaveFibrePath)) {
    int status = 0;
    write_fib_file(session, 1, status);
    if (status >= 0) {
      // Each way out makes this call once: here after a saved path, ahead of the payout question,
      // or at the end when the path was declined or its file failed.
      enable_main_menus(session, 0);
      if (yes(session, kMsgCreatePayout)) create_payout(session, 1, 1, 0, status);
      return;
    }
  }
  enable_main_menus(session, 0);
}

// The winding type goes into the session first, and the same type is then passed to the patch
// command, before the path is reflected.
void reflect(Session& session, const SymmetryPlane& plane) {
  session.program.winding_type = kTeePathType;
  patch_winding_command(session, 6, kTeePathType);
  int status = 0;
  T_reflect(session, plane, status);
  redraw_mesh_view(session);
  show_path_point_status(session);
  save_and_payout(session);
}

void parallel(Session& session) {
  session.program.winding_type = kTeePathType;
  patch_winding_command(session, 6, kTeePathType);
  int status = 0;
  tee_parallel_path(session, status);
  // Without a new path there is nothing to redraw or save, so control goes straight back to the
  // menu.
  if (status != 0) return;
  redraw_mesh_view(session);
  show_path_point_status(session);
  save_and_payout(session);
}

}  // namespace

// The menu is built afresh on each round. An action that breaks comes back to it; making a
// template path and viewing a fibre path return instead, leaving the command once their patch
// command has been called.
void t_winding_command(Session& session) {
  for (;;) {
    const std::unique_ptr<platform::Dialog> menu = make_t_winding_dialog(session);
    switch (session.host.dialogs().run_modal(*menu)) {
      case t_winding_id::mandrel:
        // The name is passed by reference: the design dialog stores the parameter file read or
        // saved there, and starts from it the next time.
        tee_design_dialog(session, session.payout.build_up.work_file_name);
        break;
      case t_winding_id::template_path:
        patch_winding_command(session, 0, kTeePathType);
        return;
      case t_winding_id::reflect_x:
        // The normal 1, 0, 0 with distance 0 is the plane X=0 of the button's caption.
        reflect(session, SymmetryPlane{{1, 0, 0}, 0});
        break;
      case t_winding_id::reflect_y:
        reflect(session, SymmetryPlane{{0, 1, 0}, 0});
        break;
      case t_winding_id::parallel:
        parallel(session);
        break;
      case t_winding_id::convert: {
        int status = 0;
        // The view after the conversion takes the points it wrote from memory.
        expect_payout_view(session);
        convert_pipe_payfile(session, status);
        // Status 0 means that the new file was written and is current; after a cancel or an error
        // there is nothing new to view.
        if (status == 0) view_design_payout(session);
        // Runs after success and failure alike, so that points kept for this view do not outlast
        // it.
        forget_written_payout(session);
        break;
      }
      case t_winding_id::view_payout:
        view_pay_file(session, 2);
        break;
      case t_winding_id::view_fibre:
        patch_winding_command(session, 1, kGeneralPathType);
        return;
      default:
        return;
    }
  }
}

}  // namespace wyndra
