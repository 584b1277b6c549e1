// The layers of the multi-layer pipe turned into payout files, each wound
// on the radius the layers below it have built up, with joins where a layer
// does not start where the one before ended, and the control file that
// lists them in winding order.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/edit_format.h"
#include "base/file_save.h"
#include "base/session.h"
#include "base/warnings.h"
#include "designs/axisymmetric/framework/par_files.h"
#include "designs/axisymmetric/hoop_layer.h"
#include "designs/axisymmetric/multipipe_design.h"
#include "designs/axisymmetric/pipe_winding.h"

namespace wyndra {
namespace {

constexpr double kJoinAngle = 20.0;
constexpr double kJoinGap = 0.05;  // of the layer's radius
constexpr double kLowAngle = 12.0;
constexpr double kLowAngleFriction = 0.5;
constexpr int kMsgCtlOpenError = 49;   // "Error opening CTL file"
constexpr int kMsgCtlWriteError = 50;  // "Error writing CTL file"

// One item of the control file.
struct ControlItem {
  int repeats;
  std::string payout;
  double feed_rate;
};

// What one generation carries from layer to layer.
struct Build {
  double thickness = 0;  // built up by the layers so far
  int direction = -1;    // of the next hoop layer's first traverse
  double previous_end = 0;
  int status = 0;  // of the last generator call
  std::vector<ControlItem> items;
};

std::string two_digits(int i) {
  return format_int("(I2.2)", i).value_or("");
}

PipeWinding pipe_winding(const MultiPipeDesign& d, const std::string& base, double radius) {
  PipeWinding w;
  w.base = base;
  w.cylinder_radius = radius;
  w.clearance_radius = d.pipe_clearance_radius;
  w.point_spacing = d.pipe_point_spacing;
  w.direction = d.pipe_rotation_direction;
  w.band_pattern_mode = d.pipe_band_pattern_mode;
  return w;
}

// A short joining payout from the previous layer's end to start, when they
// lie more than a twentieth of the radius apart.
void join(Session& session, const MultiPipeDesign& d, const PipeLayer& layer,
          const std::string& stem, int number, double radius, double start, Build& b) {
  if (number < 2 || !(std::fabs(start - b.previous_end) > kJoinGap * radius)) return;
  PipeWinding w = pipe_winding(d, stem + "J", radius);
  w.type = kPayoutJoiningPath;
  w.wind_angle = kJoinAngle;
  w.length = start - b.previous_end;
  w.start = b.previous_end;
  w.friction = d.pipe_friction;
  w.band_width = d.pipe_band_width;
  w.layer_number = number;
  b.status = pipe_winding_generate(session, w);
  b.items.push_back({1, stem + "J.pay", layer.layer_feed_rate});
}

void helical_layer(Session& session, const MultiPipeDesign& d, PipeLayer& layer,
                   const std::string& stem, int number, double radius, Build& b) {
  const double start = b.direction == -1 ? layer.layer_min_position
                                         : layer.layer_min_position + layer.layer_total_length;
  const double length = b.direction == -1 ? layer.layer_total_length : -layer.layer_total_length;
  join(session, d, layer, stem, number, radius, start, b);
  if (b.status < 0) return;
  layer.layer_end_dwell = 0;
  PipeWinding w = pipe_winding(d, stem, radius);
  w.type = kPayoutPipe;
  w.wind_angle = layer.layer_wind_angle;
  w.length = length;
  w.friction =
      std::fabs(layer.layer_wind_angle - kLowAngle) < 0.1 ? kLowAngleFriction : d.pipe_friction;
  w.band_width = d.pipe_band_width / layer.layer_cover_percent * 100;
  w.start = start;
  w.layer_number = number;
  b.previous_end = start;  // a helical layer ends where it started
  b.status = pipe_winding_generate(session, w);
  if (b.status >= 0) layer.layer_end_dwell = w.dwell1;
  layer.layer_band_pattern = w.pattern_number;
  layer.layer_waste_length = w.turn_length;
  layer.layer_circuits = w.circuits;
  b.thickness += layer.layer_repeats * layer.layer_cover_percent * 2 * d.pipe_band_thickness / 100;
  b.items.push_back({layer.layer_repeats, layer.layer_pay_name, layer.layer_feed_rate});
}

void hoop_layer(Session& session, const MultiPipeDesign& d, PipeLayer& layer,
                const std::string& stem, int number, double radius, Build& b) {
  const int n = layer.layer_repeats;
  // The band runs to and fro between the layer's two ends.
  const double first = b.direction == -1 ? layer.layer_min_position
                                         : layer.layer_min_position + layer.layer_total_length;
  std::vector<double> x{first};
  for (int k = 1; k <= n; ++k)
    x.push_back(k % 2 == 1 ? first - b.direction * layer.layer_total_length : first);
  if (n % 2 == 1) b.direction = -b.direction;
  join(session, d, layer, stem, number, radius, first, b);
  if (b.status < 0) return;

  MultihoopData& m = session.designs.multihoop;
  m.cylinder_radius = radius;
  m.clearance_radius = d.pipe_clearance_radius;
  m.hoop_band_width = d.pipe_band_width / layer.layer_cover_percent * 100;
  m.point_spacing = d.pipe_point_spacing;
  m.pipe_datum = {};
  m.pipe_rotation = {};
  m.hoop_positions.fill(0);
  m.hoop_dwells.fill(0);
  std::copy(x.begin(), x.end(), m.hoop_positions.begin());
  m.hoop_friction = d.pipe_friction;
  m.mandrel_direction = d.pipe_rotation_direction;
  m.position_count = n + 1;
  m.hoop_variant = kHoopVariantMultiHoop;
  m.position_page = 0;
  // The generator names its files after the stem of a payout file's name.
  m.hoop_design_name = stem + ".pay";
  m.hoop_design_name_length = static_cast<int>(m.hoop_design_name.size());
  m.hoop_batch_flag = 0;
  m.hoop_mandrel_name.clear();
  b.previous_end = x.back();

  HoopLayerRun run;
  run.layer_number = number;
  run.mandrel_mode = 0;
  b.status = hoop_layer_generate(session, run);
  layer.layer_wind_angle = run.wind_angle;
  layer.layer_waste_length = run.turn_length;
  layer.layer_band_pattern = run.band_pattern;
  layer.layer_circuits = run.passes;
  b.thickness += layer.layer_repeats * d.pipe_band_thickness * layer.layer_cover_percent / 100;
  b.items.push_back({1, layer.layer_pay_name, layer.layer_feed_rate});
}

bool write_control_file(Session& session, const std::string& name, const MultiPipeDesign& d,
                        const std::vector<ControlItem>& items) {
  ParWriter out(session, "Control file");
  if (!out.open(name)) {
    file_warning_box(session, kMsgCtlOpenError, name);
    return false;
  }
  out.tag(" SPCTL");
  out.tag(format_int("(I4)", static_cast<long long>(items.size())).value_or(""));
  for (const ControlItem& item : items) {
    out.tag(format_int("(I4)", item.repeats).value_or(""));
    out.text(item.payout);
    out.real(item.feed_rate);
    out.integer(d.pipe_feed_rate_mode);
  }
  if (out.commit()) return true;
  file_warning_box(session, kMsgCtlWriteError, name);
  return false;
}

// The field of a layer that lies outside the range the dialog gives it (the
// file or the dialog may have kept it as typed), with its range; empty when
// there is none.
// Such a layer is not wound: its repeats would overrun the hoop record, its
// cover make bands too fine for any pattern.
std::string refused_field(const PipeLayer& layer) {
  if (layer.layer_repeats < 0 || layer.layer_repeats > 99)
    return "Number of Repeats: Value out of range 0 : 99";
  if (!layer.is_hoop() && !(layer.layer_wind_angle >= 0 && layer.layer_wind_angle <= 90))
    return "Wind Angle: Value out of range 0 : 90";
  // No cover lays bands of no width: nothing to wind.
  if (!(layer.layer_cover_percent > 0 && layer.layer_cover_percent <= 1000))
    return "% Cover Factor: Value out of range, above 0 up to 1000";
  return {};
}

}  // namespace

void pipe_recompute_totals(MultiPipeDesign& d) {
  d.pipe_final_thickness = 0;
  d.pipe_total_wind_time = 0;
  for (int k = 0; k < d.pipe_layer_count && k < kPipeLayerCapacity; ++k) {
    const PipeLayer& layer = d.pipe_layer_table[static_cast<std::size_t>(k)];
    const double courses = layer.is_hoop() ? 1 : 2;
    d.pipe_final_thickness +=
        layer.layer_repeats * d.pipe_band_thickness * layer.layer_cover_percent / 100 * courses;
    d.pipe_total_wind_time += layer.layer_wind_time;
  }
}

int multilayer_pipe_generate(Session& session, const std::string& job) {
  MultiPipeDesign& d = session.designs.multipipe;
  Build b;
  // The payouts and the control file of a run stand or fall together: a
  // layer that fails ends the run, and the files of the run before stay.
  SaveGroup files(session);
  for (int i = 1; i <= std::min(d.pipe_layer_count, kPipeLayerCapacity); ++i) {
    PipeLayer& layer = d.pipe_layer_table[static_cast<std::size_t>(i - 1)];
    const std::string stem = job + two_digits(i);
    layer.layer_pay_name = stem + ".pay";
    const double radius = d.pipe_mandrel_radius + b.thickness;
    if (const std::string field = refused_field(layer); !field.empty()) {
      show_error_text(session, "Value error: " + field);
      return -1;
    }
    if (layer.is_hoop()) {
      hoop_layer(session, d, layer, stem, i, radius, b);
    } else {
      helical_layer(session, d, layer, stem, i, radius, b);
    }
    if (b.status < 0) {
      show_error_text(session, "Layer " + std::to_string(i) + " could not be wound");
      return -1;
    }
  }
  if (!write_control_file(session, job + ".ctl", d, b.items)) return -1;
  files.keep();
  return b.status;
}

}  // namespace wyndra
