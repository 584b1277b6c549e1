#pragma once

#include <memory>

namespace wyndra {

// What the shaped-part designers keep between commands (shaped_designer_state.h).
struct ShapedDesignerState;

struct ShapedDesignState {
  // Made on first use by shaped_designer_state(), so that a designer's kept
  // values are seen only by the designers.
  std::shared_ptr<ShapedDesignerState> kept;
};

}  // namespace wyndra
