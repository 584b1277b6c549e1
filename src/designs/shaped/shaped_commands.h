#pragma once

namespace wyndra {

struct Session;

// "T Winding": tee paths from a template, a file or a view.
void t_winding_command(Session& session);
// "Multi-Bend Pipes/Ducts".
void mbd_winding(Session& session);
// "Hoop Wind Cam Shape".
void cam_winding(Session& session);

}  // namespace wyndra
