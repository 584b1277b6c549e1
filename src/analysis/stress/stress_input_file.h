#pragma once

#include <string>

#include "analysis/stress/laminate.h"
#include "analysis/stress/stress_inputs.h"

namespace wyndra {

struct Session;

// Save: writes the material and the inputs as a stress input file the user
// names (offered "stress_input.txt"), opens it in the text editor and makes
// them the user composite entry and the stress form. Nothing happens when
// the user cancels.
void save_stress_input(Session& session, const std::string& material_name,
                       const UdMaterial& material, const StressLoads& loads);
// Open: reads a stress input file the user picks into the user composite
// entry and the stress form; message 259 and nothing changed when it is not
// one, is short or holds a bad number.
void open_stress_input(Session& session);

// The user composite entry and the stress form made from these values, as
// Save and Open leave them.
void rebuild_user_composite(Session& session, const std::string& material_name,
                            const UdMaterial& material, const StressLoads& loads);

}  // namespace wyndra
