/*
 * Sets the main window's canvas scale, so that later drawing can pass world coordinates through
 * graph_units.
 */
#include "post/graphs/graph_mapping.h"

#include "base/session.h"

namespace wyndra {

void graph_setup_mapping(Session& session, int width, int height, double x_lo, double x_hi,
                         double y_lo, double y_hi) {
  platform::Canvas& canvas = session.host.main_window().canvas();
  // Starting at the bottom edge with a negative height makes larger y values land higher.
  canvas.set_viewport(0, height, width, -height);
  canvas.set_window(graph_units(x_lo), graph_units(y_lo), graph_units(x_hi - x_lo),
                    graph_units(y_hi - y_lo));
}

}  // namespace wyndra
