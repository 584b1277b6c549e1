// The multi-layer pipe's parameter file: the tag, the layer count, the
// header values, twelve records per layer and the winding-material block.
#include <array>
#include <string>

#include "base/question_dialog.h"
#include "base/record_reader.h"
#include "base/session.h"
#include "base/warnings.h"
#include "designs/axisymmetric/framework/design_values.h"
#include "designs/axisymmetric/framework/par_files.h"
#include "designs/axisymmetric/framework/par_material.h"
#include "designs/axisymmetric/multipipe_design.h"
#include "mandrel/list_reader.h"

namespace wyndra {
namespace {

// Reads and writes a multi-layer pipe design as a sequence of records with no keys, so position
// alone says what a value is. Reading checks the tag, then takes the layer count, the header, the
// layers and last the material block, filling a copy that replaces the caller's design only when
// all of it has been read. Writing takes the design held in the session and puts out the same
// sequence, in the latest form only. A record added, dropped or moved on one side must change on
// the other too.
constexpr std::string_view kTag = "MPIPE2 ";
constexpr std::size_t kTagCompared = 6;
constexpr std::size_t kKindLength = 4;
constexpr int kMsgConvert = 728;  // "Convert MultiPipe file to latest format?"

using Design = MultiPipeDesign;

// The header's reals in file order, with their labels.
struct HeaderReal {
  // A pointer to member, so that one table drives both the reading and the writing loop and the
  // two cannot differ in order.
  double Design::*value;
  int label;
};
constexpr std::array<HeaderReal, 8> kHeaderReals{{{&Design::pipe_mandrel_radius, 409},
                                                  {&Design::pipe_clearance_radius, 410},
                                                  {&Design::pipe_band_width, 414},
                                                  {&Design::pipe_band_thickness, 441},
                                                  {&Design::pipe_point_spacing, 415},
                                                  {&Design::pipe_wind_length, 412},
                                                  {&Design::pipe_start_position, 442},
                                                  {&Design::pipe_friction, 413}}};

// Fills one layer from its records, twelve in the latest form and ten in the earlier one. The
// header must already be in design, because the earlier form borrows the layer's extent from it.
bool read_layer(ListReader& in, PipeLayer& layer, bool latest, const Design& design,
                ParReadFault& fault) {
  const auto real = [&](double& value, std::string_view name) {
    return read_par_record(in, {value}, true, fault, 0, name);
  };
  const auto whole = [&](int& value, std::string_view name) {
    return read_par_record(in, {value}, false, fault, 0, name);
  };
  std::string_view record;
  if (in.read_record(record) != kReadOk) {
    // The kind is text and does not pass through read_par_record, so its fault is filled in here.
    fault.record = in.record_number() + 1;
    fault.name = "Hoop or Helix";
    return false;
  }
  // Up to four characters count, and blanks around them are dropped: " hp " gives "hp". A blank
  // record gives an empty kind, since npos + 1 wraps to 0 and the first erase then clears the
  // string.
  std::string kind(record.substr(0, kKindLength));
  kind.erase(kind.find_last_not_of(" \r") + 1);
  kind.erase(0, std::min(kind.find_first_not_of(' '), kind.size()));
  layer.layer_kind = kind;
  // The operands stand in file order, and || stops at the first that fails, so fault keeps the
  // value that went wrong.
  if (!whole(layer.layer_repeats, "Number of Repeats") ||
      !real(layer.layer_wind_angle, "Wind Angle") ||
      !real(layer.layer_cover_percent, "% Cover Factor") ||
      !real(layer.layer_feed_rate, "Machine Feed-Rate") ||
      !whole(layer.layer_circuits, "Circuits per Layer") ||
      !whole(layer.layer_band_pattern, "Band Pattern Number") ||
      !real(layer.layer_end_dwell, "Dwell at each End") ||
      !real(layer.layer_waste_length, "Waste Length") ||
      !real(layer.layer_wind_time, "Wind Time (Minutes)"))
    return false;
  // An MPIPE1 layer spans the whole pipe: it takes the header's wind length and start position.
  if (!latest) {
    layer.layer_total_length = design.pipe_wind_length;
    layer.layer_min_position = design.pipe_start_position;
    return true;
  }
  return real(layer.layer_total_length, "Total Length") &&
         real(layer.layer_min_position, "Minimum Position");
}

// The values after the tag; the earlier form has no constant good length
// and no layer extent. A value that does not read is named in fault.
bool read_values(Session& session, std::string_view file, ListReader& in, Design& d, bool latest,
                 ParReadFault& fault) {
  const auto whole = [&](int& value, std::string_view name) {
    return read_par_record(in, {value}, false, fault, 0, name);
  };
  if (!whole(d.pipe_layer_count, "Number of layers")) return false;
  // The table holds ten layers.
  if (d.pipe_layer_count < 0 || d.pipe_layer_count > kPipeLayerCapacity) {
    // Refused before the loop below uses the count as a bound on the table. A count of 0 passes
    // and reads no layers.
    fault.record = in.record_number();
    fault.name = "Number of layers " + std::to_string(d.pipe_layer_count) + ", at most " +
                 std::to_string(kPipeLayerCapacity) + ",";
    fault.kind = ParValueFault::not_a_whole_number;
    return false;
  }
  for (const HeaderReal& h : kHeaderReals)
    if (!read_par_record(in, {d.*h.value}, true, fault, h.label)) return false;
  if (!read_par_record(in, {d.pipe_total_wind_time}, true, fault, 0, "Total Wind Time") ||
      !read_par_record(in, {d.pipe_final_thickness}, true, fault, 0, "Final Thickness") ||
      !whole(d.pipe_rotation_direction, "Mandrel Rotation +1/-1") ||
      !whole(d.pipe_band_pattern_mode, "Band Pattern Mode") ||
      !whole(d.pipe_feed_rate_mode, "Feed Rate Mode"))
    return false;
  // The design being filled began as a copy of the caller's, so without this an MPIPE1 file would
  // keep the old value.
  d.constant_good_length = 0;
  if (latest && !whole(d.constant_good_length, "Constant 'Good' length")) return false;
  for (int k = 0; k < d.pipe_layer_count; ++k)
    if (!read_layer(in, d.pipe_layer_table[static_cast<std::size_t>(k)], latest, d, fault))
      return false;
  fault.record = -1;  // the material block says its own fault
  return read_par_material(session, file, in) == 0;
}

}  // namespace

bool read_multipipe_file(Session& session, const std::string& name, MultiPipeDesign& design) {
  RecordReader channel;
  std::string_view record;
  if (!open_named_par_file(name, channel) || channel.read_record(record) != ReadStatus::ok)
    return false;
  // Six characters are compared, which leaves out the blank that ends kTag.
  const std::string tag = par_file_tag(record).substr(0, kTagCompared);
  const bool latest = tag == kTag.substr(0, kTagCompared);
  if (!latest) {
    if (tag != "MPIPE1") return false;
    // Starts as a refusal; only an answer of 1 goes on. Conversion happens in memory, and this
    // function leaves the file in its earlier form.
    int answer = 0;
    ask_yes_no(session, kMsgConvert, answer, 0);
    if (answer != 1) return false;
  }
  // Layers past the file's count keep what the caller's design held, because only those counted
  // are overwritten.
  Design read = design;
  ListReader in(channel);
  ParReadFault fault;
  if (!read_values(session, name, in, read, latest, fault)) {
    // A negative record marks a fault in the material block, which has been reported already.
    if (fault.record >= 0) report_par_read_fault(session, name, fault);
    return false;
  }
  design = read;
  return true;
}

bool write_multipipe_file(Session& session, const std::string& name) {
  const Design& d = session.designs.multipipe;
  ParWriter out(session);
  if (!out.open(name)) {
    file_warning_box(session, kMsgParOpenError, name);
    return false;
  }
  out.tag(kTag);
  out.integer(d.pipe_layer_count);
  for (const HeaderReal& h : kHeaderReals) out.real(d.*h.value);
  out.real(d.pipe_total_wind_time);
  out.real(d.pipe_final_thickness);
  out.integer(d.pipe_rotation_direction);
  out.integer(d.pipe_band_pattern_mode);
  out.integer(d.pipe_feed_rate_mode);
  out.integer(d.constant_good_length);
  for (int k = 0; k < d.pipe_layer_count && k < kPipeLayerCapacity; ++k) {
    const PipeLayer& layer = d.pipe_layer_table[static_cast<std::size_t>(k)];
    // Either word fits in the four characters that read_layer keeps.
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
  // The result of commit decides whether the file counts as written.
  if (out.commit()) return true;
  file_warning_box(session, kMsgParWriteError, name);
  return false;
}

}  // namespace wyndra
