/*
 * Creates the designers' kept values on the session's first request and returns that same object
 * afterwards.
 */
#include "designs/shaped/shaped_designer_state.h"

#include <memory>

#include "base/session.h"

namespace wyndra {

ShapedDesignerState& shaped_designer_state(Session& session) {
  auto& kept = session.shaped_designs.kept;
  if (!kept) kept = std::make_shared<ShapedDesignerState>();
  return *kept;
}

}  // namespace wyndra
