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

void draw_square_marker(Session& session, std::uint32_t colour, float x, float y, float half_size,
                        int mode) {
  if (session.higher_layers.draw_square_marker)
    session.higher_layers.draw_square_marker(session, colour, x, y, half_size, mode);
  else
    report_unavailable(session, "Marker drawing");
}

}  // namespace wyndra
