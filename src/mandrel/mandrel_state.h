#pragma once

namespace wyndra {

// The shared tables of this subsystem, owned by the session.
struct MandrelState {};

}  // namespace wyndra
