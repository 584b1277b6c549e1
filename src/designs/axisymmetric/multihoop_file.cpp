// The multi-hoop parameter file: the tag of the variant, the cylinder, band
// and spacing values, the direction and the count, the placement of the pipe
// ("EMHOOP ") or the mandrel file name ("MHOOP2 "), then one position and
// one dwell record per position.
#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "base/folder_paths.h"
#include "base/session.h"
#include "base/warnings.h"
#include "designs/axisymmetric/framework/design_values.h"
#include "designs/axisymmetric/framework/formwiz_sheet.h"
#include "designs/axisymmetric/framework/par_files.h"
#include "designs/axisymmetric/multihoop_design.h"
#include "mandrel/list_reader.h"

namespace wyndra {
namespace {

constexpr std::array<std::string_view, 3> kTags{"MHOOP  ", "EMHOOP ", "MHOOP2 "};
constexpr std::array<int, 3> kVariants{kHoopVariantMultiHoop, kHoopVariantElbowHoop,
                                       kHoopVariantNamedMandrel};
constexpr std::size_t kMandrelNameLength = 30;
// The labels of the pipe's datum and rotations (the elbow hoop).
constexpr std::array<int, 3> kDatumLabels{678, 679, 680};
constexpr std::array<int, 3> kRotationLabels{681, 682, 683};
// The ranges the hoop and pipe sheets give these fields.
constexpr int kSpacingLabel = 415;  // "Angular Point Spacing(Deg.)"
constexpr float kFinestSpacing = 5;
constexpr float kCoarsestSpacing = 175;
constexpr float kBig = 1000000;

int failed(Session& session) {
  session.designs.formwiz.batch_error_flag = 1;
  return -1;
}

std::string_view tag_of(int variant) {
  for (std::size_t i = 0; i < kVariants.size(); ++i)
    if (kVariants[i] == variant) return kTags[i];
  return kTags[0];
}

// The file: chosen in the open dialog, or the design name of a batch run,
// identified by its tag. 0 when none of the tags matched or it did not open
// (the open dialog has said why).
int open_hoop_file(Session& session, RecordReader& channel) {
  MultihoopData& m = session.designs.multihoop;
  if (m.hoop_batch_flag == 1) {
    std::string_view record;
    if (!open_named_par_file(m.hoop_design_name, channel) ||
        channel.read_record(record) != ReadStatus::ok)
      return 0;
    return par_tag_index(par_file_tag(record), kTags);
  }
  std::string chosen;
  int length = 0;
  int status = 0;
  int index = 0;
  open_par_file(session, kNoQuestion, kTags, chosen, length, channel, status, index);
  if (status != 0 || index == 0) return 0;
  m.hoop_design_name = chosen;
  m.hoop_design_name_length = length;
  return index;
}

// The values after the tag, each kept as soon as it is read. A value that
// does not read is named, with its record, in fault.
bool read_values(Session& session, ListReader& in, ParReadFault& fault) {
  MultihoopData& m = session.designs.multihoop;
  const auto read = [&](ListTarget target, int label, bool real) {
    return read_par_record(in, {target}, real, fault, label);
  };
  if (!read(m.cylinder_radius, 409, true) || !read(m.clearance_radius, 410, true) ||
      !read(m.hoop_band_width, 414, true) || !read(m.point_spacing, 415, true) ||
      !read(m.mandrel_direction, 416, false) || !read(m.position_count, 677, false))
    return false;
  if (m.hoop_variant == kHoopVariantElbowHoop) {
    for (std::size_t i = 0; i < m.pipe_datum.size(); ++i)
      if (!read(m.pipe_datum[i], kDatumLabels[i], true)) return false;
    for (std::size_t i = 0; i < m.pipe_rotation.size(); ++i)
      if (!read(m.pipe_rotation[i], kRotationLabels[i], true)) return false;
  }
  if (m.hoop_variant == kHoopVariantNamedMandrel) {
    std::string_view record;
    if (in.read_record(record) != kReadOk) {
      fault.record = in.record_number() + 1;
      fault.label = 0;
      fault.kind = ParValueFault::missing;
      return false;
    }
    std::string name(record.substr(0, kMandrelNameLength));
    name.erase(name.find_last_not_of(" \r") + 1);
    name.erase(0, std::min(name.find_first_not_of(' '), name.size()));
    // The mandrel is looked for in the working folder only.
    if (!is_bare_name(name)) {
      show_error_text(session, "Mandrel file name is not a bare name: " + name);
      return false;
    }
    m.hoop_mandrel_name = name;
  }
  if (m.position_count > kHoopPositionLimit) {
    show_error_text(session, "Only first 100 points used");
    m.position_count = kHoopPositionLimit;
  }
  for (int k = 0; k < m.position_count; ++k) {
    const auto i = static_cast<std::size_t>(k);
    const std::string number = " " + std::to_string(k + 1);
    if (!read_par_record(in, {m.hoop_positions[i]}, true, fault, 0, "Position" + number) ||
        !read_par_record(in, {m.hoop_dwells[i]}, true, fault, 0, "Initial Dwell (Deg)" + number))
      return false;
  }
  return true;
}

int read_hoop_file(Session& session) {
  MultihoopData& m = session.designs.multihoop;
  RecordReader channel;
  const int index = open_hoop_file(session, channel);
  if (index == 0) return failed(session);
  m.hoop_variant = kVariants[static_cast<std::size_t>(index - 1)];
  ListReader in(channel);
  ParReadFault fault;
  fault.record = -1;
  if (!read_values(session, in, fault)) {
    // A bad mandrel name has said so itself.
    if (fault.record >= 0) report_par_read_fault(session, m.hoop_design_name, fault);
    return failed(session);
  }
  if (m.position_count < 1) {
    show_error_text(session, "Point count is less than 1");
    return failed(session);
  }
  return 0;
}

int write_hoop_file(Session& session) {
  MultihoopData& m = session.designs.multihoop;
  std::string name = m.hoop_design_name;
  if (!choose_par_save_name(session, name)) return failed(session);
  ParWriter out(session);
  if (!out.open(name)) {
    file_warning_box(session, kMsgParOpenError, name);
    return failed(session);
  }
  out.tag(tag_of(m.hoop_variant));
  out.real(m.cylinder_radius);
  out.real(m.clearance_radius);
  out.real(m.hoop_band_width);
  out.real(m.point_spacing);
  out.integer(m.mandrel_direction);
  out.integer(m.position_count);
  if (m.hoop_variant == kHoopVariantElbowHoop) {
    for (double v : m.pipe_datum) out.real(v);
    for (double v : m.pipe_rotation) out.real(v);
  }
  if (m.hoop_variant == kHoopVariantNamedMandrel) out.text(m.hoop_mandrel_name);
  for (int k = 0; k < std::min(m.position_count, kHoopPositionLimit); ++k) {
    out.real(m.hoop_positions[static_cast<std::size_t>(k)]);
    out.real(m.hoop_dwells[static_cast<std::size_t>(k)]);
  }
  if (!out.commit()) {
    file_warning_box(session, kMsgParWriteError, name);
    return failed(session);
  }
  // The design goes on under the name it was saved as.
  m.hoop_design_name = name;
  m.hoop_design_name_length = static_cast<int>(name.size());
  return 0;
}

}  // namespace

int mhoop_par_file(Session& session, int mode) {
  return mode == 0 ? read_hoop_file(session) : write_hoop_file(session);
}

bool multihoop_values_in_range(Session& session, const MultihoopData& m) {
  if (!named_real_in_range(session, sheet_label(session, kSpacingLabel), m.point_spacing,
                           kFinestSpacing, kCoarsestSpacing))
    return false;
  // A count beyond the table is refused by the generator.
  const int count = std::min(m.position_count, kHoopPositionLimit);
  for (int k = 0; k < count; ++k) {
    const auto i = static_cast<std::size_t>(k);
    const std::string number = " " + std::to_string(k + 1);
    if (!named_real_in_range(session, "Position" + number, m.hoop_positions[i], -kBig, kBig) ||
        !named_real_in_range(session, "Initial Dwell (Deg)" + number, m.hoop_dwells[i], 0, kBig))
      return false;
  }
  return true;
}

}  // namespace wyndra
