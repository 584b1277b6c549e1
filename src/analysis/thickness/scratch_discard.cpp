/*
 * Removes the session's thickness scratch, and builds a bracketed note naming the scratch folder
 * without looking at any session.
 */
#include "analysis/thickness/thickness_build_up.h"
#include "analysis/thickness/thickness_scratch_name.h"

#include "base/folder_paths.h"
#include "base/session.h"

namespace wyndra {

void discard_thickness_scratch(Session& session) {
  session.analysis.thickness_scratch.remove();
}

std::string thickness_scratch_named() {
  return "(its scratch file in " + scratch_folder() + ")";
}

}  // namespace wyndra
