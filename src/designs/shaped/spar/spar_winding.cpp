// Formwiz design type 16: the spar options dialog and the parameter dialog
// of the winding chosen there, one after the other, until the options dialog
// is closed.
#include "base/session.h"
#include "designs/shaped/formwiz_shaped.h"
#include "designs/shaped/spar/spar_dialogs.h"

namespace wyndra {

void spar_winding(Session& session) {
  for (;;) {
    auto options = make_spar_options_dialog(session);
    const int choice = session.host.dialogs().run_modal(*options);
    // Closed (99), or ended by the host without a choice.
    if (choice < spar_id::high_angle || choice > spar_id::low_angle_dome) return;
    auto sheet = make_spar_parameter_dialog(session, choice);
    session.host.dialogs().run_modal(*sheet);
  }
}

}  // namespace wyndra
