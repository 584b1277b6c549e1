#pragma once

#include <array>
#include <string>
#include <vector>

#include "base/vectors.h"
#include "base/zeroed_table.h"
#include "payout/build_up_state.h"
#include "payout/editors/editor_state.h"
#include "payout/emitter_state.h"
#include "payout/material_data.h"
#include "payout/payout_file_state.h"

namespace wyndra {

inline constexpr int kPathCapacity = 200000;  // points of the fibre path store
inline constexpr int kCircuitCapacity = 200;  // circuits of the fibre path store

// First point index and point count of one circuit.
struct CircuitRecord {
  int first = 0;
  int count = 0;
};

// The shared tables of this subsystem, owned by the session.
struct PayoutState {
  // The fibre path store: the one current fibre path, or the current payout.
  // The path tools fill it, the payout readers and writers read and fill it.
  // Every table is indexed from 1 as the formats and callers count: point
  // slots 1..kPathCapacity, circuits 1..kCircuitCapacity; index 0 is unused
  // (circuit record 0 holds zeros). The point arrays are allocated once, with
  // the session, and never resized; their pages are only touched as points
  // are stored, so a fresh session is cheap.
  static constexpr std::size_t kSlots = static_cast<std::size_t>(kPathCapacity) + 1;
  ZeroedTable<Vec3> path_xyz{kSlots};
  ZeroedTable<Vec3> path_normal{kSlots};  // (0,0,0) = unknown
  // Patch from which the path goes on; negative = excluded from the payout,
  // -1 on a free edge of the mesh.
  ZeroedTable<int> path_element{kSlots};
  ZeroedTable<double> path_value{kSlots};
  ZeroedTable<int> path_flag{kSlots};

  std::array<CircuitRecord, kCircuitCapacity + 1> circuit_table{};
  std::array<Vec3, kCircuitCapacity + 1> circuit_start_dir{};
  int path_count = 0;  // circuits in use; the last is the current one

  float band_width = 0;  // width of the fibre band, in length units
  int no_passes = 0;     // passes (circuits) of the winding
  // The two payout files the joining path wizard joins, kept between its runs.
  std::array<std::string, 2> joining_payout_names;

  // The current winding material, which the payout header writes.
  MaterialData material_data;
  // The machine configuration's wind feed ("$FEED-DEFAULT-WIND") and feed
  // mode ("$FEED-DEFAULT-MODE"), which the combined winding editor writes
  // into a control file as well.
  double feed_default_wind = 0.0;
  int feed_default_mode = 0;

  EmitterState emitter;       // the payout point emitter
  PayoutFileState file;       // the payout file being written, read or streamed
  int payout_type = 0;        // the current payout type ID ("$PAY-TYPE")
  BuildUpState build_up;      // material options of the thickness build-up
  ControlEditorState editor;  // the current control file and the editors of dialog 123
};

}  // namespace wyndra
