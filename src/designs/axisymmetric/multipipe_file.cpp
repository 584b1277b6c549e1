// The multi-layer pipe's parameter file: the tag, the layer count, the
// header values, twelve records per layer and the winding-material block.
#include <array>
#include <string>

#include "base/question_dialog.h"
#include "base/record_reader.h"
#include "base/session.h"
#include "base/warnings.h"
#include "designs/axisymmetric/framework/par_files.h"
#include "designs/axisymmetric/framework/par_material.h"
#include "designs/axisymmetric/multipipe_design.h"
#include "mandrel/list_reader.h"

namespace wyndra {
namespace {

constexpr std::string_view kTag = "MPIPE2 ";
constexpr std::size_t kTagCompared = 6;
constexpr std::size_t kKindLength = 4;
constexpr int kMsgConvert = 728;  // "Convert MultiPipe file to latest format?"

using Design = MultiPipeDesign;

std::array<double Design::*, 8> header_reals() {
  return {&Design::pipe_mandrel_radius, &Design::pipe_clearance_radius, &Design::pipe_band_width,
          &Design::pipe_band_thickness, &Design::pipe_point_spacing,    &Design::pipe_wind_length,
          &Design::pipe_start_position, &Design::pipe_friction};
}

bool read_layer(ListReader& in, PipeLayer& layer, bool latest, const Design& design) {
  std::string_view record;
  if (in.read_record(record) != kReadOk) return false;
  std::string kind(record.substr(0, kKindLength));
  kind.erase(kind.find_last_not_of(" \r") + 1);
  kind.erase(0, std::min(kind.find_first_not_of(' '), kind.size()));
  layer.layer_kind = kind;
  if (in.read({layer.layer_repeats}) != kReadOk || in.read({layer.layer_wind_angle}) != kReadOk ||
      in.read({layer.layer_cover_percent}) != kReadOk ||
      in.read({layer.layer_feed_rate}) != kReadOk || in.read({layer.layer_circuits}) != kReadOk ||
      in.read({layer.layer_band_pattern}) != kReadOk ||
      in.read({layer.layer_end_dwell}) != kReadOk ||
      in.read({layer.layer_waste_length}) != kReadOk || in.read({layer.layer_wind_time}) != kReadOk)
    return false;
  if (!latest) {
    layer.layer_total_length = design.pipe_wind_length;
    layer.layer_min_position = design.pipe_start_position;
    return true;
  }
  return in.read({layer.layer_total_length}) == kReadOk &&
         in.read({layer.layer_min_position}) == kReadOk;
}

// The values after the tag; the earlier form has no constant good length
// and no layer extent.
bool read_values(Session& session, ListReader& in, Design& d, bool latest) {
  if (in.read({d.pipe_layer_count}) != kReadOk) return false;
  // The table holds ten layers.
  if (d.pipe_layer_count < 0 || d.pipe_layer_count > kPipeLayerCapacity) return false;
  for (double Design::*value : header_reals())
    if (in.read({d.*value}) != kReadOk) return false;
  if (in.read({d.pipe_total_wind_time}) != kReadOk ||
      in.read({d.pipe_final_thickness}) != kReadOk ||
      in.read({d.pipe_rotation_direction}) != kReadOk ||
      in.read({d.pipe_band_pattern_mode}) != kReadOk || in.read({d.pipe_feed_rate_mode}) != kReadOk)
    return false;
  d.constant_good_length = 0;
  if (latest && in.read({d.constant_good_length}) != kReadOk) return false;
  for (int k = 0; k < d.pipe_layer_count; ++k)
    if (!read_layer(in, d.pipe_layer_table[static_cast<std::size_t>(k)], latest, d)) return false;
  return read_par_material(session, in) == 0;
}

}  // namespace

bool read_multipipe_file(Session& session, const std::string& name, MultiPipeDesign& design) {
  RecordReader channel;
  std::string_view record;
  if (!open_named_par_file(name, channel) || channel.read_record(record) != ReadStatus::ok)
    return false;
  const std::string tag = par_file_tag(record).substr(0, kTagCompared);
  const bool latest = tag == kTag.substr(0, kTagCompared);
  if (!latest) {
    if (tag != "MPIPE1") return false;
    int answer = 0;
    ask_yes_no(session, kMsgConvert, answer, 0);
    if (answer != 1) return false;
  }
  Design read = design;
  ListReader in(channel);
  if (!read_values(session, in, read, latest)) {
    warning_box_by_number(session, kMsgParReadError);
    return false;
  }
  design = read;
  return true;
}

bool write_multipipe_file(Session& session, const std::string& name) {
  const Design& d = session.designs.multipipe;
  ParWriter out(session);
  if (!out.open(name)) {
    warning_box_by_number(session, kMsgParOpenError);
    return false;
  }
  out.tag(kTag);
  out.integer(d.pipe_layer_count);
  for (double Design::*value : header_reals()) out.real(d.*value);
  out.real(d.pipe_total_wind_time);
  out.real(d.pipe_final_thickness);
  out.integer(d.pipe_rotation_direction);
  out.integer(d.pipe_band_pattern_mode);
  out.integer(d.pipe_feed_rate_mode);
  out.integer(d.constant_good_length);
  for (int k = 0; k < d.pipe_layer_count && k < kPipeLayerCapacity; ++k) {
    const PipeLayer& layer = d.pipe_layer_table[static_cast<std::size_t>(k)];
    out.text(layer.is_hoop() ? "hp" : "hl");
    out.integer(layer.layer_repeats);
    out.real(layer.layer_wind_angle);
    out.real(layer.layer_cover_percent);
    out.real(layer.layer_feed_rate);
    out.integer(layer.layer_circuits);
    out.integer(layer.layer_band_pattern);
    out.real(layer.layer_end_dwell);
    out.real(layer.layer_waste_length);
    out.real(layer.layer_wind_time);
    out.real(layer.layer_total_length);
    out.real(layer.layer_min_position);
  }
  write_par_material(session, out);
  if (out.commit()) return true;
  file_warning_box(session, kMsgParWriteError, name);
  return false;
}

}  // namespace wyndra
