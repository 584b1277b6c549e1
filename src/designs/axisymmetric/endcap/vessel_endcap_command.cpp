// The "Vessel with endcaps" command: the vessel dialog, then the winding or
// the multi-hoop layers preloaded from the vessel's cylinder.
#include <string>

#include "base/higher_layers.h"
#include "base/question_dialog.h"
#include "base/session.h"
#include "base/text_editor.h"
#include "base/text_output.h"
#include "designs/axisymmetric/designer_state.h"
#include "designs/axisymmetric/endcap/multihoop_preload.h"
#include "designs/axisymmetric/endcap/vessel_endcap_dialog.h"
#include "designs/axisymmetric/endcap/vessel_endcap_generate.h"
#include "designs/axisymmetric/formwiz_commands.h"

namespace wyndra {
namespace {

constexpr int kMsgViewErrors = 402;  // "View Errors"

}  // namespace

void vessel_endcap_command(Session& session) {
  for (;;) {
    auto dialog = make_vessel_endcaps_dialog(session);
    const int result = session.host.dialogs().run_modal(*dialog);
    cc_GetLastError(session);
    const VesselParameters& v = designer_state(session).vessel.sheet;
    if (result == vessel_id::create_multihoop) {
      preload_vessel_multihoop(session, v);
      return;
    }
    if (result != vessel_id::calculate) return;
    int errors = 0;
    vessel_endcap_generate(session, v, errors);
    if (errors == 0) {
      // Refused for want of a design name: the sheet comes back as typed,
      // for a Save to name it.
      if (session.program.design_file_name.find_first_not_of(' ') != std::string::npos) return;
      designer_state(session).vessel.reshow_sheet = true;
      continue;
    }
    // The generator listed the errors in the log; the sheet opens again.
    int answer = 0;
    ask_yes_no(session, kMsgViewErrors, answer, 0);
    if (answer == 1) view_in_text_editor(session, session.program.log_path);
  }
}

}  // namespace wyndra
