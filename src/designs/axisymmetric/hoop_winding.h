#pragma once

#include <string>

namespace wyndra {

struct Session;

// The hoop winding design ("HOOP1  "): its sheet and parameter file, then
// one hoop circuit by the pipe winding generator at the angle that advances
// one band width per turn. name (bare) is the design name in and out.
// Returns 0 when generated or when there was nothing to generate, -1 when
// cancelled or failed.
int hoop_winding_design(Session& session, std::string& name);

}  // namespace wyndra
