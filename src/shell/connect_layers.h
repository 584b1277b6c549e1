#pragma once

namespace wyndra {

struct Session;

// Fills the session's table of higher-layer routines, through which the
// lower layers hand their results upwards.
void connect_higher_layers(Session& session);

}  // namespace wyndra
