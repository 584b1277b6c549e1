#include <string>

#include "base/session.h"
#include "base/warnings.h"
#include "mandrel/mandrel_commands.h"
#include "mandrel/xr_entry_dialog.h"

namespace wyndra {
namespace {

constexpr int kProfileView = 1;
constexpr int kXrMandrel = 1;
constexpr int kSpineMandrel = 4;

// A new mandrel: empty tables, and no current file of the old one's chain.
void start_new_mandrel(Session& session) {
  MandrelState& m = session.mandrel;
  m.spine_mandrel = 0;
  m.symmetry_flag = 0;
  m.NOPNT = 0;
  m.envelope_count = 0;
  m.mandrel_file_name.clear();
  session.program.fibre_file_name.clear();
  session.program.payout_file_name.clear();
  session.program.design_file_name.clear();
  session.program.input_name.clear();
  session.program.control_file_name.clear();
}

// Reads the mandrel to edit; false (after the reader's or the editor's
// message) when there is none that the editor can take.
bool read_mandrel(Session& session, int ask_name) {
  MandrelState& m = session.mandrel;
  m.spine_mandrel = 0;
  int status = 0;
  read_mnd(session, 0, ask_name, status);
  if (status != 0) return false;
  if (m.mesh_mandrel == 1 && m.spine_mandrel != 1) {
    warning_box_by_number(session, 135);  // "Cannot Edit non-X,R mandrel type"
    return false;
  }
  return true;
}

}  // namespace

void mandrel_xr_entry(Session& session, int mode) {
  session.program.display_mode = kProfileView;
  if (mode == 1 || mode == 3) {
    if (!read_mandrel(session, mode == 1 ? 1 : 0)) return;
  } else if (mode != 4) {
    start_new_mandrel(session);
  }
  platform::Dialog dialog = make_xr_entry_dialog(session);
  session.host.dialogs().run_modal(dialog);
  int ask_name = 1;
  write_mnd(session, ask_name, session.mandrel.spine_mandrel == 1 ? kSpineMandrel : kXrMandrel);
}

}  // namespace wyndra
