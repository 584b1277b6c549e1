/*
 * Repaints the main window on an emptied fake canvas, then gathers the first circuit of the path
 * store and the painted items into one plain value.
 */
#pragma once

#include <string>
#include <vector>

#include "base/session.h"
#include "platform/fake/fake_host.h"
#include "shell/main_window_procedure.h"

namespace wyndra::testing {

// What the winding view shows: the store it loaded and the first frame it
// paints, item by item.
struct ShownView {
  // Position and normal alternate, so a circuit of 3 points gives 6 entries.
  std::vector<Vec3> slots;
  Vec3 start_dir{};
  int path_count = 0;
  int count = 0;
  std::vector<std::string> frame;
};

inline ShownView shown_view(Session& session, platform::fake::FakeHost& host) {
  auto& canvas = host.window.canvas();
  // Without this, items of an earlier paint would be counted in the frame.
  canvas.clear();
  paint_main_window(session);
  ShownView v;
  const PayoutState& store = session.payout;
  v.path_count = store.path_count;
  v.count = store.circuit_table[1].count;
  v.start_dir = store.circuit_start_dir[1];
  // Reads from slot 1 rather than from the circuit's first index, so circuit 1 must begin at slot
  // 1.
  for (int s = 1; s <= v.count; ++s) {
    v.slots.push_back(store.path_xyz[static_cast<std::size_t>(s)]);
    v.slots.push_back(store.path_normal[static_cast<std::size_t>(s)]);
  }
  for (const auto& item : canvas.items()) {
    std::string text = std::to_string(static_cast<int>(item.kind)) + " " +
                       std::to_string(item.pen) + " " + item.text;
    for (const auto& p : item.points) text += " " + std::to_string(p.x) + "," + std::to_string(p.y);
    v.frame.push_back(text);
  }
  return v;
}

}  // namespace wyndra::testing
