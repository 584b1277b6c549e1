#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/vectors.h"
#include "platform/dialog_model.h"

namespace wyndra {

inline constexpr int kRegistryCapacity = 30;  // named display lists
inline constexpr int kListNameLength = 20;    // characters of a list name

// One named display list: drawn in its colour and line width when shown.
struct DisplayListEntry {
  int shown = 0;
  int rotates = 1;  // 1: turned with the mandrel in a simulated frame
  unsigned list = 0;
  float line_width = 1.0f;
  std::array<double, 3> colour{0.7f, 0.2f, 0.2f};
  std::string name = std::string(kListNameLength, ' ');  // blank-padded
};

// The named display lists of the current 3D context, entries 1..next_free-1
// in creation order (entry 0 unused).
struct DisplayListRegistry {
  std::array<DisplayListEntry, kRegistryCapacity + 1> entries{};
  int next_free = 1;
};

// The 3D window and its projection.
struct GlWindowState {
  bool open = false;  // the window exists (gl_window)
  int width = 0;      // client size in pixels
  int height = 0;
  Vec3 scene_centre{};
  double scene_radius = 0;
  int scene_extent_known = 0;
  std::array<float, 2> view_pan{};     // pending pan, world units
  double view_zoom = 1.0;              // pending zoom factor
  std::array<double, 6> view_ortho{};  // left, right, bottom, top, near, far
  std::array<double, 2> pixel_size{};
  std::array<double, 6> overlay_ortho{};
  double trackball_radius = 0;
  std::array<int, 2> options_dialog_position{20, 200};
  // Set once a 3D window has closed with the dialog: from then on the dialog
  // opens where it was left; before, beside the 3D window.
  bool options_dialog_left = false;
  // The window has had the keyboard focus given once, at its first paint;
  // after that it takes it only when the user clicks into it, so that a
  // prompt or field keeps the keys while the playback paints.
  bool focus_given = false;
  // Shapes that lists of many markers call at every point, compiled once per
  // context for their size (0: none yet).
  unsigned marker_shape_list = 0;
  double marker_shape_size = 0;
  unsigned arrow_shape_list = 0;
  double arrow_shape_size = 0;
  // The payout markers: "Payout Markers" draws a sphere at each centre, or a
  // round point where the spheres would show too small to be seen as spheres
  // (0: none).
  unsigned marker_list = 0;
  std::vector<Vec3> marker_centres;
  double marker_radius = 0;
  // The 3D Graphics Options dialog while it is open.
  std::shared_ptr<platform::Dialog> options_dialog;
};

// What drives the winding simulation (set by the options dialog).
struct PlaybackState {
  int playback_mode = 1;  // 1 stopped, 2 paused, 3 playing
  int playback_slot = 1;
  int playback_first = 1;
  int playback_last = 1;
  int playback_step = 1;
  int playback_direction = 0;  // 0 play on, +1 / -1 one step then stop
  int playback_delay_ms = 0;
  int sim_machine_type = 4;
  double sim_transform_angle = 0;
};

// The simulated frame, frame capture and the 3D pick.
struct SimulationFrame {
  unsigned frame_list = 0;  // head and free fibre of the current frame; 0 none
  Vec3 sim_head_position{};
  Vec3 sim_pose_angles{};  // A, about Y, about Z: radians, degrees once compiled
  int frame_capture_on = 0;
  std::vector<std::uint8_t> capture_buffer;  // width x height BGRA pixels
  // The number of the next movie frame: frames are numbered in the order
  // they are captured, after those the working folder holds when the
  // capture starts, so that a movie takes every one of them in that order.
  int next_movie_frame = 0;
  std::array<int, 2> last_mouse_position{};
  std::weak_ptr<platform::Dialog> gl_pick_window;
  int gl_pick_command = 0;
  Vec3 gl_pick_point{};
};

// One cylinder of the payout head, in the head's frame (origin at the eye).
struct HeadCylinder {
  double radius = 0;
  Vec3 end1{};
  Vec3 end2{};
  int turn_group = 0;  // 0 follows the head's Y turn, 1 does not
  int spare = 0;
};

// The payout head model, kept for the whole run.
struct PayoutHeadState {
  std::vector<HeadCylinder> cylinders;
  double scale = 1.0;
  double scale_multiplier = 1.0;
};

// Unit normals of the mandrel nodes, from 1 (index 0 unused), and the mesh
// they were computed for.
struct NodeNormalTable {
  bool present = false;
  unsigned mesh_version = 0;
  int nodes = 0;
  int elements = 0;
  std::vector<Vec3> normals;
};

inline constexpr int kSelectedPointCapacity = 200;

// A payout point picked by the self-intersection check, with the move the
// user gave it.
struct SelectedPoint {
  int point = 0;     // payout record k: fibre point slot 2k - 1, payout point 2k
  int adjusted = 0;  // 1 when a move is defined
  Vec3 adjusted_xyz{};
  double distance = 0;
};

// One x-slab of mandrel nodes with its bounding sphere, for the head clash
// check.
struct ClashZone {
  std::vector<int> nodes;  // ascending node numbers
  double radius = 0;
  Vec3 centre{};
};

// The frame of the last cloud-point file read: a stored point W' goes back
// to the file's frame as P_k = (column k of axes) . (W' / scale) - origin_k.
struct CsvFrame {
  Vec3 origin{};
  Mat3 axes{1, 0, 0, 0, 1, 0, 0, 0, 1};  // columns X, Y, Z at [0..2], [3..5], [6..8]
  Vec3 scale{1, 1, 1};
};

// The tools of the 3D Graphics Options dialog: their tables and the values
// their prompts remember for the run.
struct Tools3dState {
  std::array<SelectedPoint, kSelectedPointCapacity> selected_points{};
  int selected_point_count = 0;
  int point_range_first = 0;  // slots (range selection) or nodes (cloud import)
  int point_range_last = 0;
  int adjust_point_number = 0;
  double adjust_distance = 0;
  double intersection_exclusion = 0.2;  // fraction of the free length ignored
  std::vector<ClashZone> clash_zones;
  Vec3 clash_angles{};  // the angles trans_all last gave the head clash check
  CsvFrame csv_frame;
  int movie_frame_rate = 6;
  int movie_scale = 100;
};

// Everything of the 3D window, owned by the graphics state.
struct Graphics3dState {
  GlWindowState window;
  DisplayListRegistry registry;
  PlaybackState playback;
  SimulationFrame frame;
  PayoutHeadState head;
  NodeNormalTable node_normals;
  Tools3dState tools;
};

}  // namespace wyndra
