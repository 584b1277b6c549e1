/*
 * Turns the build-up's results into files. One route reads the scratch file back, converts each
 * point's coverage radius to a laminate thickness and writes the .THK text, from which the mandrel
 * can then be grown. The other makes the .TH2 table from the path in the session and saves it as a
 * separate step. Both report failure by a message and a negative status, and both leave their
 * file's name in thickness_file_name, from which the next save dialog's proposal is made.
 */
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "analysis/thickness/mandrel_growth.h"
#include "analysis/thickness/point_records.h"
#include "analysis/thickness/th2_table.h"
#include "analysis/thickness/thickness_build_up.h"
#include "analysis/thickness/thickness_scratch_name.h"
#include "base/edit_format.h"
#include "base/file_save.h"
#include "base/fixed_fields.h"
#include "base/free_form.h"
#include "base/select_file.h"
#include "base/session.h"
#include "base/warnings.h"

namespace wyndra {
namespace {

constexpr int kMsgThicknessFileError = 96;  // "Error writing thickness file"
constexpr int kThicknessFileKind = 7;
constexpr int kNameCapacity = 30;
constexpr double kPi = 3.14159265358979;
constexpr float kThickestShown = 10.0f;  // times the minimum thickness
constexpr double kDefaultSpacing = 0.25;
constexpr int kSlopeColumn = 65;
constexpr std::string_view kHeadLine =
    "      L1       X             R           ANG             T          SLOPE";

// The build-up's scratch file read whole: its header, point records and
// trailer.
struct ScratchContents {
  // The header gives count and area, the trailer passes and t_min.
  int count = 0;
  float area = 0;
  // The value of a record is the coverage radius here; write_thk turns it into a thickness.
  std::vector<PointRecord> points;
  int passes = 0;
  float t_min = 0;
};

// Reads header, points and trailer in that order. A missing line, a field that does not read or a
// negative count fails the whole read, so a caller never gets part of a file; a count of 0 is
// accepted.
std::optional<ScratchContents> read_scratch(ScratchTextFile& scratch) {
  if (!scratch.rewind()) return std::nullopt;
  ScratchContents c;
  std::string line;
  if (scratch.read_line(line) != 1 || parse_free_form(line, c.count, c.area) != ReadStatus::ok ||
      c.count < 0)
    return std::nullopt;
  for (int i = 0; i < c.count; ++i) {
    if (scratch.read_line(line) != 1) return std::nullopt;
    std::optional<PointRecord> record = read_point_fields(line);
    const auto slope = read_real_field(line, kSlopeColumn, 13, 6);
    if (!record || !slope) return std::nullopt;
    record->slope = *slope;
    c.points.push_back(*record);
  }
  if (scratch.read_line(line) != 1 || parse_free_form(line, c.passes, c.t_min) != ReadStatus::ok)
    return std::nullopt;
  return c;
}

// The name the save dialog proposes: the last thickness file's, a table's
// ".TH2" replaced by ".THK".
std::string proposed_name(const std::string& thickness_file_name) {
  // The name is cut at the first ".TH2" and anything behind it is dropped: "part.TH2" proposes
  // "part.THK".
  const std::size_t table = thickness_file_name.find(".TH2");
  if (table == std::string::npos) return thickness_file_name;
  return thickness_file_name.substr(0, table) + ".THK";
}

// The laminate thickness of a point from its coverage radius, at most ten
// times the thinnest (a point near a pole, where q tends to 0).
double layer_thickness(const ScratchContents& c, double q) {
  // With 10 passes, an area of 2 and q = 20 the thickness is 20 / (20 pi) = 0.318. For t_min = 0.1
  // that is 3.18 times the minimum and stands; at q = 1 it would be 6.37, so the cap gives 1.0.
  // The test for q = 0 comes first because the division below needs a q other than 0.
  const float passes_area = static_cast<float>(c.passes) * c.area;
  if (q == 0.0) return kThickestShown * c.t_min;
  const double t = passes_area / (q * kPi);
  return t / c.t_min > kThickestShown ? kThickestShown * c.t_min : t;
}

// Pads on the right only; a text longer than width stays whole.
std::string padded(std::string text, std::size_t width) {
  if (text.size() < width) text.resize(width, ' ');
  return text;
}

bool write_thk(Session& session, const std::string& name, const ScratchContents& c) {
  FileSave out(session);
  if (!out.open(name)) return false;
  out.write_record(format_int("(1X,I0)", c.count).value_or(""));
  out.write_record(
      format_text("(2X,A)", padded(session.mandrel.mandrel_file_name, kNameCapacity)).value_or(""));
  out.write_record(
      format_values("(1X,I0,2(1X,G0.9))", {session.payout.no_passes, static_cast<double>(c.area),
                                           static_cast<double>(session.payout.band_width)})
          .value_or(""));
  out.write_record(kHeadLine);
  // Each record is a copy, so the radii in the contents stay as they were read.
  for (PointRecord record : c.points) {
    record.value = layer_thickness(c, record.value);
    out.write_record(point_record_text(record));
  }
  // The file counts as written only when the commit succeeds, and the mandrel update depends on
  // that result.
  return out.commit();
}

}  // namespace

void write_thickness_files(Session& session, int write_thk_file, int write_th2, int update_mandrel,
                           int& status) {
  status = 0;
  BuildUpState& o = session.payout.build_up;
  if (write_th2 != 0 && session.mandrel.symmetry_flag == 0) {
    // The table has a status of its own, so a table that fails neither stops the .THK file nor
    // shows in the caller's status.
    int table_status = 0;
    write_th2_file(session, table_status);
  }
  if (write_thk_file == 0) {
    discard_thickness_scratch(session);
    return;
  }
  // The file is read whole into memory before it is discarded, so every return below leaves no
  // scratch file behind.
  const std::optional<ScratchContents> contents = read_scratch(session.analysis.thickness_scratch);
  discard_thickness_scratch(session);
  if (!contents) {
    file_warning_box(session, kMsgThicknessFileError, thickness_scratch_named());
    status = -1;
    return;
  }

  // This must follow the table step: a table just saved has put its name in thickness_file_name,
  // and the proposal is derived from it.
  std::string name = proposed_name(o.thickness_file_name);
  int length = static_cast<int>(name.size());
  int chosen = 0;
  select_file(session, kThicknessFileKind, 0, name, kNameCapacity, length, ".THK", 1, chosen);
  // A cancelled save writes no thickness file and updates no mandrel; the
  // payout goes on.
  if (chosen < 0) {
    status = -1;
    return;
  }
  // Stored before the write, so the chosen name stays the next proposal even when writing fails.
  o.thickness_file_name = name;
  if (!write_thk(session, name, *contents)) {
    file_warning_box(session, kMsgThicknessFileError, name);
    status = -1;
    return;
  }
  if (update_mandrel == 0) return;
  // Reached only once the file is committed, since the growth is given that file's name.
  update_mandrel_from_thickness(session, name, status);
}

std::optional<Th2File> make_th2_file(Session& session, int& status) {
  status = 0;
  const PayoutState& path = session.payout;
  const MandrelState& m = session.mandrel;
  const BuildUpState& o = session.payout.build_up;
  // Both clamps keep the values read from the session inside the tables they index.
  const int circuit = std::clamp(path.path_count, 0, kCircuitCapacity);
  const int n =
      std::clamp(path.circuit_table[static_cast<std::size_t>(circuit)].count, 0, kPathCapacity);
  // A step of 0 or less counts as not set and gives the default.
  const double spacing =
      session.post.sm.thk2_xstep > 0.0 ? session.post.sm.thk2_xstep : kDefaultSpacing;
  // The store counts its points from 1, hence the span begins at element 1. The edges stay empty
  // because edges_of supplies them in batches.
  const Th2Input input{.points = {&path.path_xyz[1], static_cast<std::size_t>(n)},
                       .profile = m.MAN,
                       .profile_rows = std::clamp(m.NOPNT, 0, kProfileCapacity),
                       .passes = path.no_passes,
                       .ply_thickness = o.ply_thickness,
                       .spacing = spacing};
  // Batches count from 0 and DRWBND from 1: first = 100 with count = 50 draws points 101 to 150. A
  // negative status stops the table and remains in the caller's status, where the test after the
  // call finds it.
  const auto edges_of = [&session, &status](std::size_t first, std::size_t count,
                                            std::vector<BandEdgeRecord>& batch) {
    for (std::size_t i = first + 1; i <= first + count; ++i) {
      DRWBND(session, 0, static_cast<int>(i), kBandRecord, 0, &batch, 0.0, 0.0, status);
      if (status < 0) return false;  // message 281 said why
    }
    return true;
  };
  const std::optional<Th2Table> table =
      thickness_table(input, static_cast<std::size_t>(n), edges_of);
  Th2File file{th2_file_name(o.work_file_name), {}};
  if (!table) {
    // The band drawing has said why when it failed; otherwise say it here.
    if (status >= 0) {
      file_warning_box(session, kMsgThicknessFileError, file.name);
      status = -1;
    }
    return std::nullopt;
  }
  file.text = th2_text(*table, o.ply_thickness);
  return file;
}

void save_th2_file(Session& session, const Th2File& table, int& status) {
  status = 0;
  FileSave out(session);
  if (!out.open(table.name)) {
    file_warning_box(session, kMsgThicknessFileError, table.name);
    status = -1;
    return;
  }
  out.write(table.text);
  if (!out.commit()) {
    file_warning_box(session, kMsgThicknessFileError, table.name);
    status = -1;
    return;
  }
  // Set after the commit, so a failed save leaves the earlier name in place.
  session.payout.build_up.thickness_file_name = table.name;
}

// When no table could be made, status already holds the failure and nothing is saved.
void write_th2_file(Session& session, int& status) {
  if (const std::optional<Th2File> table = make_th2_file(session, status))
    save_th2_file(session, *table, status);
}

}  // namespace wyndra
