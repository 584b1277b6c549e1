#pragma once

#include <array>
#include <string>

namespace wyndra {

inline constexpr int kPipeLayerCapacity = 10;

// One layer of the multi-layer pipe: a hoop layer ("hp") or a helical
// layer ("hl"); what the generators and the post-processor find is written
// back into it.
struct PipeLayer {
  std::string layer_kind;  // "hp" or "hl"; a slot never used reads as helical
  int layer_repeats = 0;
  double layer_wind_angle = 0;  // degrees; for a hoop layer the angle the generator found
  double layer_cover_percent = 0;
  double layer_feed_rate = 0;
  int layer_circuits = 0;
  int layer_band_pattern = 0;
  double layer_end_dwell = 0;
  double layer_waste_length = 0;
  double layer_wind_time = 0;  // minutes
  double layer_total_length = 0;
  double layer_min_position = 0;
  std::string layer_pay_name;  // payout file of the layer

  bool is_hoop() const { return layer_kind.starts_with("hp"); }
};

// The multi-layer pipe design: its header values and up to ten layers wound
// one over the other. It persists between openings of its dialog.
struct MultiPipeDesign {
  int pipe_layer_count = 0;
  double pipe_mandrel_radius = 0;
  double pipe_clearance_radius = 0;
  double pipe_band_width = 0;
  double pipe_band_thickness = 0;
  double pipe_point_spacing = 0;  // degrees
  double pipe_wind_length = 0;
  double pipe_start_position = 0;
  double pipe_friction = 0;
  double pipe_total_wind_time = 0;  // minutes
  double pipe_final_thickness = 0;
  int pipe_rotation_direction = 0;
  int pipe_band_pattern_mode = 0;  // 0..2
  int pipe_feed_rate_mode = 0;     // 0..3
  int constant_good_length = 0;    // 1: every layer gets the same good length
  std::string pipe_job_name;       // file name without extension
  std::array<PipeLayer, kPipeLayerCapacity> pipe_layer_table;
  int last_layer_number = 0;  // offered by Insert Layer and Delete Layer
};

}  // namespace wyndra
