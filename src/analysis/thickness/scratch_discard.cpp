#include "analysis/thickness/thickness_build_up.h"

#include "base/session.h"

namespace wyndra {

void discard_thickness_scratch(Session& session) {
  session.analysis.thickness_scratch.remove();
}

}  // namespace wyndra
