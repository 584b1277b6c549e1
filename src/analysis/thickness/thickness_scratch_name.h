#pragma once

#include <string>

namespace wyndra {

// How a failed build-up scratch file is named in its message: it has no
// name of its own (it is unlinked as it is made) but lies in the temporary
// folder, which may be on another disk than the user's files.
std::string thickness_scratch_named();

}  // namespace wyndra
