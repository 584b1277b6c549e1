#pragma once

namespace wyndra {

// The shared tables of this subsystem, owned by the session.
struct GraphicsState {};

}  // namespace wyndra
