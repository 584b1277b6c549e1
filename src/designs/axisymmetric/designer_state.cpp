/*
 * Creates the session's kept designer values on the first call and returns that object afterwards.
 */
#include "designs/axisymmetric/designer_state.h"

#include <memory>

#include "base/session.h"

namespace wyndra {

AxisymmetricDesignerState& designer_state(Session& session) {
  auto& kept = session.designs.kept;
  if (!kept) kept = std::make_shared<AxisymmetricDesignerState>();
  return *kept;
}

}  // namespace wyndra
