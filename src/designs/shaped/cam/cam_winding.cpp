// "Hoop Wind Cam Shape": one closed hoop around a cam section, the outline
// of two circles joined by their outer tangents, from a cam parameter file.
#include <cmath>
#include <string>

#include "base/edit_format.h"
#include "base/file_save.h"
#include "base/folder_paths.h"
#include "base/named_file_warnings.h"
#include "base/record_reader.h"
#include "base/scratch_file.h"
#include "base/select_file.h"
#include "base/session.h"
#include "base/text_output.h"
#include "base/warnings.h"
#include "designs/axisymmetric/framework/par_files.h"
#include "designs/axisymmetric/framework/scratch_payout.h"
#include "designs/shaped/cam/cam_hoop.h"
#include "designs/shaped/cam/cam_section.h"
#include "designs/shaped/shaped_commands.h"
#include "payout/payout_emitter.h"
#include "payout/payout_point_limit.h"
#include "payout/payout_writer.h"

namespace wyndra {
namespace {

constexpr int kParKind = 10;
constexpr int kCamPayoutType = 31;
constexpr int kMsgInvalidType = 67;    // "Invalid file type"
constexpr int kMsgPerimeter = 692;     // "Section Perimeter Value"
constexpr int kMsgMandrelOpen = 59;    // "Error opening mandrel file"
constexpr int kMsgMandrelWrite = 865;  // "Error writing mandrel file"

// The parameter file's stem up to and including its first ".".
std::string stem_with_dot(const std::string& name) {
  const auto dot = name.find('.');
  return dot == std::string::npos ? name + "." : name.substr(0, dot + 1);
}

// A file that cannot be opened or whose tag does not read is refused by its
// name, a value that does not read by its field and record as well.
bool read_parameters(Session& session, const std::string& name, CamValues& v) {
  RecordReader channel;
  const auto path = find_file_ignoring_case("", name);
  ParReadFault where;
  CamFileFault fault = CamFileFault::unreadable;
  if (path && channel.open(*path)) fault = read_cam_file(channel, v, where);
  if (fault == CamFileFault::none) return true;
  if (fault == CamFileFault::wrong_tag) warning_box_by_number(session, kMsgInvalidType);
  if (fault == CamFileFault::unreadable_value)
    report_par_read_fault(session, name, where);
  else
    report_par_read_error(session, name);
  return false;
}

// The mandrel file: both arcs at each end of the mandrel, as two sections.
bool write_mandrel_file(Session& session, const CamOutline& outline, const CamValues& v) {
  FileSave out(session);
  const std::string& name = session.mandrel.mandrel_file_name;
  if (!out.open(name)) {
    named_file_warning(session, kMsgMandrelOpen, name);
    return false;
  }
  out.write_record("SECTIONS");
  out.write_record("   1");
  out.write_record("   2");
  out.write_record(format_int("(I6)", kCamOutlinePoints).value_or(""));
  const auto record = EditFormat::compile("(I4,1X,3F11.4)");
  int k = 0;
  for (double x : {v.centre_x - v.length / 2, v.centre_x + v.length / 2}) {
    for (const auto& p : outline.point) {
      (*record)(out.buffer(), ++k, x, p[0], p[1]);
      out.end_record();
    }
  }
  if (out.commit()) return true;
  file_warning_box(session, kMsgMandrelWrite, name);
  return false;
}

// The outline and its envelope into the profile tables; returns the
// perimeter.
double fill_tables(Session& session, const CamOutline& outline) {
  MandrelState& m = session.mandrel;
  double perimeter = 0;
  for (int k = 0; k < kCamOutlinePoints; ++k) {
    const auto i = static_cast<std::size_t>(k);
    const auto& p = outline.point[i];
    const auto& next = outline.point[(i + 1) % kCamOutlinePoints];
    m.MAN[i] = ProfileRow{static_cast<float>(p[0]), static_cast<float>(p[1]),
                          static_cast<float>(perimeter), 0};
    const auto& e = outline.envelope[i];
    m.envelope_profile[i] = ProfileRow{static_cast<float>(e[0]), static_cast<float>(e[1]), 0, 0};
    std::string line;
    (*EditFormat::compile("(4(1X,G0))"))(line, m.envelope_profile[i].x, m.envelope_profile[i].r,
                                         0.0, 0.0);
    session.program.log.write_line(line);
    const float dx = static_cast<float>(next[0]) - static_cast<float>(p[0]);
    const float dy = static_cast<float>(next[1]) - static_cast<float>(p[1]);
    perimeter += std::sqrt(dx * dx + dy * dy);
  }
  m.MAN[kCamOutlinePoints] = m.MAN[0];
  m.MAN[kCamOutlinePoints].extra_points = static_cast<float>(perimeter);
  m.NOPNT = kCamOutlinePoints;
  m.envelope_count = kCamOutlinePoints;
  return perimeter;
}

}  // namespace

void cam_winding(Session& session) {
  std::string name;
  int length = 0;
  int status = 0;
  select_file(session, kParKind, 1, name, 30, length, ".par", 0, status);
  if (status != 0 || name.empty()) return;
  session.program.design_file_name = name;
  const std::string stem = stem_with_dot(name);
  session.mandrel.mandrel_file_name = stem + "mnd";
  session.program.payout_file_name = stem + "pay";

  CamValues v;
  if (!read_parameters(session, name, v)) return;
  if (const std::string fault = cam_value_fault(v); !fault.empty()) {
    show_error_text(session, fault);
    return;
  }
  CamOutline outline;
  if (!cam_outline(v, outline)) {
    show_error_text(session, "error - check circle data");
    return;
  }
  // The hoop's points and its closing one.
  if (!payout_points_fit(session, "the cam", v.points_per_rev + 1.0)) return;
  // The mandrel and its payout stand or fall together.
  SaveGroup group(session);
  if (!write_mandrel_file(session, outline, v)) return;
  const double perimeter = fill_tables(session, outline);
  console_write_msg(session, kMsgPerimeter);
  text_window_write(session, format_real("(F0.3)", perimeter).value_or(""));

  EmitterState& emitter = session.payout.emitter;
  EmitterSettings& s = emitter.settings;
  s.end_plane_x = {v.centre_x - v.length, v.centre_x + v.length};
  s.clearance_mode_word = 6;
  s.clearance_distance = v.clearance;
  s.spine_mode = 0;
  session.mandrel.mesh_mandrel = 1;
  session.payout.payout_type = kCamPayoutType;
  session.payout.no_passes = 1;
  session.payout.band_width = v.band_width;
  session.payout.file.payout_angt = 360.0f;
  start_payout_emission(emitter);

  // The points go to a scratch file first: the header states how many were
  // written.
  ScratchFile scratch;
  FileSave points(session);
  if (scratch.path().empty() || !points.open_scratch(scratch.path())) {
    scratch_file_warning(session, kMsgFileOpenError, scratch.path());
    return;
  }
  {
    EmitterChannel channel(emitter, &EmitterState::payout_channel, points);
    const Vec3 zero{};
    for (const HoopPoint& h : cam_hoop(session.mandrel.MAN, kCamOutlinePoints, perimeter,
                                       v.centre_x, v.points_per_rev)) {
      Vec3 eye{};
      if (emit_path_point(session, eye, kEmitWrite, h.point, h.tangent, h.normal, zero, zero) ==
          kEmitWriteError)
        return;
    }
    if (!points.commit()) {
      scratch_file_warning(session, kMsgFileWriteError, scratch.path());
      return;
    }
  }
  // The payout's header holds the cam's keys alone: keys left by a tee, a
  // conversion or the post-processor are no part of this winding.
  session.program.reapay_count = 0;
  PayoutHeader header;
  header.no_passes = 1;
  header.clearance = v.clearance;
  header.band_width = v.band_width;
  header.angt = 360.0f;
  header.point_count = emitter.emitted_point_count;
  header.mandrel_name = session.mandrel.mandrel_file_name;
  header.mesh_mandrel = 1;
  header.type = kCamPayoutType;
  header.circuit_fibre_length = perimeter;
  if (!write_payout_behind_header(session, header, scratch.path())) return;
  group.keep();
}

}  // namespace wyndra
