#include "base/higher_layers.h"

#include "base/session.h"
#include "base/unavailable.h"

namespace wyndra {

void draw_mandrel_outline(Session& session) {
  if (session.higher_layers.draw_mandrel_outline)
    session.higher_layers.draw_mandrel_outline(session);
  else
    report_unavailable(session, "Mandrel outline drawing");
}

}  // namespace wyndra
