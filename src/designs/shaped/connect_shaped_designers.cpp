/*
 * Fills the session's table of shaped designers with three entry points, so callers reach them
 * through it.
 */
#include "base/session.h"
#include "designs/shaped/formwiz_shaped.h"

namespace wyndra {

void connect_shaped_designers(Session& session) {
  ShapedDesigners& table = session.designs.formwiz.shaped_designers;
  table.elbow_design = &elbow_design;
  table.plate_parametric = &plate_parametric;
  table.spar_winding = &spar_winding;
}

}  // namespace wyndra
