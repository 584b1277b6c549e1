#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/zeroed_table.h"
#include "mandrel/mandrel_state.h"
#include "path/band_patterns.h"
#include "path/edge_patch_map.h"
#include "platform/dialog_model.h"

namespace wyndra {

inline constexpr int kHoopCapacity = 10;  // hoop points test_hoop_points keeps

// Path types of the Set Friction tool.
enum PathType : int {
  kGeodesicPath = 1,
  kFrictionLeftPath = 2,
  kFrictionRightPath = 3,
  kConstantAnglePath = 4,
  kConstantPitchPath = 5,
};

// The normals of the last patches a path step used, so that the next step
// need not compute them again; valid for one mesh (mesh_version).
struct PatchNormalCache {
  unsigned mesh_version = 0;
  std::array<int, 2> element{};  // 0: empty
  std::array<Vec3, 2> normal{};
  int next = 0;  // the entry to replace next
};

// Where the path goes on from: the mesh edge of the last point and the
// direction of the last step. Every path step reads and updates them.
struct PathStepState {
  std::array<int, 2> current_edge{};  // node numbers, lower first
  Vec3 path_direction{};              // unit direction at the last point
  int hoop_start = 0;                 // 1: circuit started as a hoop in dialog 170
  double patch_start_angle = 0;       // degrees, asked by FIBSTT for circuit 1
  double typed_start_angle = 0;       // degrees, the last angle typed in dialog 170
  PatchNormalCache normals;
};

// The automatic start that the joining path wizard and the automated designs
// set up before they start a path in modes 8 and 3.
struct AutoStartRecord {
  int auto_elements_per_rev = 0;  // 60 when below 1
  double auto_band_width = 0;
  double auto_start_x = 0;
  int auto_start_sense = 0;  // -1 Hoop Down, else Hoop Up (or the preset angle)
  int preset_angle_on = 0;   // 1: the next Hoop Up uses preset_start_angle
  double preset_start_angle = 0;
};

// The Set Friction tool's settings that the path steps read.
struct FrictionState {
  int path_type = kGeodesicPath;
  double friction_coefficient = 0;
  double friction_percent = 0;  // sign: negative LF, positive RH
  int stop_mode = 0;            // 0 = no stop condition
  double stop_value = 0;        // always a magnitude
  int fixed_point_index = 0;
  int delete_count = 1;           // points one Delete press takes off
  float constant_wind_angle = 0;  // radians, held by constant-angle steps
  double constant_pitch = 0;      // axial advance per revolution of constant-pitch steps
  int step_count = 1;             // steps of one Create press
  // Screen position of the Set Friction dialog's top-left corner, saved
  // when it closes.
  std::array<int, 2> friction_dialog_position{};
};

// The hoop points of the current path on an X,R mandrel (test_hoop_points).
struct HoopTable {
  int hoop_count = 0;
  std::array<int, kHoopCapacity + 1> hoop_point_index{};  // from 1
  std::array<double, kHoopCapacity + 1> hoop_point_x{};
  std::array<double, kHoopCapacity + 1> hoop_point_r{};
};

// The modeless dialogs of the path tools; empty while a dialog is not open.
struct PathDialogs {
  std::shared_ptr<platform::Dialog> start_x_window;          // 169
  std::shared_ptr<platform::Dialog> start_angle_window;      // 170
  std::shared_ptr<platform::Dialog> start_position_window;   // 122
  std::shared_ptr<platform::Dialog> friction_dialog_window;  // 137
};

// The path tools' state. The fibre path store they fill lives with the
// payout state, which reads it.
struct PathState {
  int file_normals_present = 0;   // 1: the last path read from a file carried normals
  BandPatternState band_pattern;  // the last band pattern search

  PathStepState step;
  AutoStartRecord auto_start;
  FrictionState friction;
  HoopTable hoops;
  Vec3 meridian_dir{};  // unit meridian of the last GETRWA

  // Start of an interactive path (dialog 169): the axial start position, or
  // on a mesh mandrel the start node as typed; the radius asked for by "By
  // Mandrel Radius"; and a free start point: element, X, Y, Z.
  double start_x = 0;
  double start_radius = 0;
  std::array<double, 4> start_record{};

  PathDialogs dialogs;
  // Limit rings the joining path wizard leaves for the 3D view: per ring an
  // unused value, the X position and the radius.
  std::vector<std::array<double, 3>> join_path_limits;
  EdgePatchMap edge_patches;  // the patches round each edge of the current mesh

  // "$DWELL-SPLIT": the dwell split each band pattern search starts from.
  double dwell_split = 0.5;
  // Colours of the path tools' marks in the 2D views (Windows colour values),
  // set at start-up: path end markers, normals and picks, and the white that
  // erases a pick marker.
  std::uint32_t marker_colour = 0;
  std::uint32_t white_colour = 0;
};

}  // namespace wyndra
