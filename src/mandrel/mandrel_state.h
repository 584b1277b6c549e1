#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/vectors.h"
#include "base/zeroed_table.h"

namespace wyndra {

// One row of a profile table (MAN, envelope_profile): all single precision,
// as the mandrel file and every reader of these tables expect.
struct ProfileRow {
  float x = 0;
  float r = 0;
  float extra_points = 0;  // a whole number held as a real
  float fit_radius = 0;    // 0 = straight segment
};

// One plain (X, R) point of an expanded profile.
struct XrPoint {
  float x = 0;
  float r = 0;
};

inline constexpr int kProfileCapacity = 128;  // rows of MAN and envelope_profile
inline constexpr int kMaxProfileRows = 127;   // rows a mandrel file may give
inline constexpr int kMaxSegments = 127;      // section bands, spine segments, beams
inline constexpr int kMaxElements = 32000;
inline constexpr int kStartNodeCapacity = 2000;
inline constexpr int kSpineRingNodes = 60;

using ProfileTable = std::array<ProfileRow, kProfileCapacity>;

// The 2D outline drawing's state: rebuilt after every mandrel read.
struct OutlineDrawState {
  int drawn = 0;
  int mirrored = 0;
  int count = 0;
};

// What the X,R editor keeps between its dialogs and for the whole run.
struct XrEditorState {
  // The row the record dialog shows and returns: X, R, extra points, fit
  // radius (xr_edit_record).
  std::array<double, 4> edit_record{};
  double scale_multiplier = 0.0;  // the last one used
  double fillet_radius = 10.0;
  int fillet_corner = 0;  // the last corner row filleted
};

// The one current mandrel, whatever its kind. Arrays are stored from index 0;
// row, element and node numbers in the tables themselves count from 1.
struct MandrelState {
  // X,R mandrels: the profile, rows 1..NOPNT. Section, spine and mesh
  // mandrels: the segment table, node numbers of segment b in x and r.
  std::array<ProfileRow, kProfileCapacity> MAN{};
  int NOPNT = 0;  // profile rows, or the node count of a mesh kind

  std::array<ProfileRow, kProfileCapacity> envelope_profile{};
  int envelope_count = 0;

  int symmetry_flag = 0;  // 0 none, 1 about the first point, 2 about the last

  int mesh_mandrel = 0;   // 1 = nodes come from the node arrays
  int spine_mandrel = 0;  // 1 = the mesh is a tube along a spine

  // Shape of a section mandrel.
  int duct_count = 0;
  std::array<int, 2> sections_per_duct{};
  std::array<int, 2> points_per_section{};

  int NOELEM = 0;  // nodes per ring of an X,R mandrel
  // 1 while an automatic start reads the mandrel: its NOELEM is the caller's,
  // refused when the mesh cannot take it rather than asked for again.
  int fixed_elements = 0;
  int IPTOT = 0;  // mandrel nodes in all

  ZeroedTable<std::array<int, 4>> element_nodes{kMaxElements};  // a fourth 0 makes a triangle
  ZeroedTable<int> element_property{kMaxElements};
  int element_count = 0;
  // Raised whenever the element table may have changed (every mandrel read,
  // every generated X,R mesh), so that tables derived from it, such as the
  // path code's map from an edge to its patches, know to rebuild.
  unsigned mesh_version = 0;

  int beam_count = 0;  // segments in MAN for the mesh kinds

  // Growable node arrays, node N at index N - 1 while node_slots is empty.
  // A mesh numbered with gaps far wider than its node count has its nodes in
  // the order stored, and node_slots gives each number its index: the
  // arrays grow with the nodes a file holds, not with its largest number.
  std::vector<Vec3> node_xyz = std::vector<Vec3>(kStartNodeCapacity);
  std::vector<double> node_value = std::vector<double>(kStartNodeCapacity);
  // 1 for every index holding a node stored since the last reset, so that
  // writers can tell a numbering gap from a node.
  std::vector<std::uint8_t> node_defined = std::vector<std::uint8_t>(kStartNodeCapacity);
  int node_capacity = kStartNodeCapacity;
  int node_max = 0;                         // the largest node number stored
  int nodes_stored = 0;                     // nodes stored since the last reset
  std::unordered_map<int, int> node_slots;  // node number -> index, for gapped meshes
  int node_slots_used = 0;                  // indexes handed out through node_slots
  int mesh_nodes_direct = 0;                // 1 = generated X,R nodes are kept in node_xyz

  // Payout transform of a mesh that asks for it (PAYTRANFORM).
  Mat3 pay_transform{1, 0, 0, 0, 1, 0, 0, 0, 1};
  int pay_transform_on = 0;
  Mat3 pay_transform_inverse{1, 0, 0, 0, 1, 0, 0, 0, 1};

  std::string mandrel_file_name;  // bare name, at most 30 characters
  // The DXF drawing the spar designs convert without asking (blank: ask).
  std::string dxf_file_name;

  // Switches of the X,R editor's profile view: draw the profile with its
  // arcs expanded, and label its points with their row numbers.
  int draw_expanded = 1;
  int show_point_labels = 0;
  XrEditorState xr_editor;

  // Spine of a spine mandrel.
  double spine_radius = 0;
  std::vector<double> spine_stations;
  // Per spine point the columns t, s, u: tangent, side and up.
  std::vector<Mat3> spine_frames;

  // Rounded ends of spar section mandrels, set by the designs.
  int spar_end_steps = 0;
  double spar_end_length = 0;
  double spar_end_extension = 0;
  double spar_start_x = 0;
  double spar_end_x = 0;
  double spar_core_radius = 0;

  OutlineDrawState outline_draw_state;
  // The mandrel datum in length units (template field "@@XDAT@@").
  double XDAT = 0;
  // The static-scene STL file relative to the program folder
  // ("$VISU-STATIC-SCENE-STL-FILE="); empty when not set.
  std::string scene_stl_file;
  // The static scene's triangles (x, y, z of three vertices per facet), read
  // from that file; the head-clash check tests the payout head against them.
  std::vector<float> scene_triangles;
};

}  // namespace wyndra
