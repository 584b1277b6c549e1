/*
 * Each command here does no winding work: it only passes its display name to report_unavailable
 * and returns.
 */
#include "base/unavailable.h"
#include "designs/shaped/shaped_commands.h"

namespace wyndra {

void t_winding_command(Session& session) {
  report_unavailable(session, "T Winding");
}

void mbd_winding(Session& session) {
  report_unavailable(session, "Multi-Bend Pipes/Ducts");
}

void cam_winding(Session& session) {
  report_unavailable(session, "Hoop Wind Cam Shape");
}

}  // namespace wyndra
