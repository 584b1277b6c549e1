#include "designs/shaped/tee/tee_mandrel.h"

#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "base/angle_constants.h"
#include "base/edit_format.h"
#include "base/file_save.h"
#include "base/header_field.h"
#include "base/named_file_warnings.h"
#include "base/select_file.h"
#include "base/session.h"
#include "base/text_output.h"
#include "base/warnings.h"
#include "designs/axisymmetric/framework/design_sheet.h"
#include "mandrel/fe_mesh_writer.h"
#include "mandrel/mandrel_reader.h"
#include "mandrel/node_merge.h"
#include "mandrel/point_database.h"

namespace wyndra {
namespace {

constexpr int kSheetKind = 9;
constexpr int kMandrelKind = 2;
constexpr float kLowest = 0.0001f;
constexpr float kHighest = 1000000.0f;
constexpr double kDegree = 1.0 / kDegreesPerRadian;
constexpr double kOnPlane = 0.0005;
constexpr int kMsgMandrelOpenError = 59;    // "Error opening mandrel file"
constexpr int kMsgMandrelWriteError = 865;  // "Error writing mandrel file"

using Row = SheetRow<TeeValues>;
using Value = DesignValue<TeeValues>;
constexpr Value real(double TeeValues::*m) {
  return {m, nullptr};
}

const Row kRows[] = {
    {573, kLowest, kHighest, real(&TeeValues::MD)},
    {574, kLowest, kHighest, real(&TeeValues::MBR)},
    {575, kLowest, kHighest, real(&TeeValues::MCPL)},
    {576, kLowest, kHighest, real(&TeeValues::MBCL)},
    {577, kLowest, kHighest, real(&TeeValues::EC)},
    {578, kLowest, kHighest, real(&TeeValues::EB)},
    {579, kLowest, kHighest, real(&TeeValues::ED)},
    {580, kLowest, kHighest, real(&TeeValues::BWID)},
    {581, kLowest, kHighest, real(&TeeValues::EOD)},
};
const Value kRecords[] = {
    real(&TeeValues::MD),   real(&TeeValues::MBR),  real(&TeeValues::MCPL),
    real(&TeeValues::MBCL), real(&TeeValues::EC),   real(&TeeValues::EB),
    real(&TeeValues::ED),   real(&TeeValues::BWID), real(&TeeValues::EOD),
};

double theta(int j) {
  return (j - 1) * 3.6 * kDegree;
}

// Writes the sections of the tee, one point record (I6,3F15.4) per ring point.
class SectionWriter {
 public:
  explicit SectionWriter(FileSave& out) : out_(out) {}
  template <class Ring>
  void ring(Ring point) {
    for (int j = 1; j <= kTeeRingPoints; ++j) {
      const Vec3 p = point(j);
      (*format_)(out_.buffer(), j, p[0], p[1], p[2]);
      out_.end_record();
    }
  }
  void crosspiece(double rho, double x) {
    ring([&](int j) { return crosspiece_ring_point(rho, x, j); });
  }
  void branch(double rho, double z) {
    ring([&](int j) { return branch_ring_point(rho, z, j); });
  }

 private:
  FileSave& out_;
  std::optional<EditFormat> format_ = EditFormat::compile("(I6,3F15.4)");
};

void write_key(FileSave& out, std::string_view key, std::string_view format, double value) {
  out.write_record(std::string(key) + format_real(format, value).value_or(""));
}

// The first mandrel file: the two ducts as rings of sections.
bool write_section_file(Session& session, const TeeValues& v, const std::string& name) {
  const double R = v.MD / 2;
  const double H = R + v.MBR;
  const double r_in = 0.475 * v.MD;
  const double step = 0.025 * v.MD;
  FileSave out(session);
  if (!out.open(name)) {
    named_file_warning(session, kMsgMandrelOpenError, name);
    return false;
  }
  out.write_record("SECTIONS");
  write_key(out, "$T_PAR_MD=", "(F10.3)", v.MD);
  write_key(out, "$T_PAR_MBR=", "(F10.3)", v.MBR);
  write_key(out, "$T_PAR_MCPL=", "(F10.3)", v.MCPL);
  write_key(out, "$T_PAR_MBCL=", "(F10.3)", v.MBCL);
  write_key(out, "$T_PAR_EC=", "(F10.3)", v.EC);
  write_key(out, "$T_PAR_EB=", "(F10.3)", v.EB);
  write_key(out, "$T_PAR_ED=", "(F10.3)", v.ED);
  write_key(out, "$T_PAR_EOD=", "(F10.3)", v.EOD);
  out.write_record("$IFTYPE=" + format_int("(I6)", 41).value_or(""));
  write_key(out, "$BANDWIDTH=", "(F10.3)", session.payout.band_width);
  write_key(out, "$SKIPDIST=", "(F10.3)", 0.02 * v.MD);
  out.write_record("$PAYTRANFORM= 1");
  out.write_record("$SYM-X= 0.0");
  out.write_record("$SYM-Y= 0.0");
  out.write_record(" 2");
  out.write_record(" " + std::to_string(kTeeCrosspieceSections));
  out.write_record(" " + std::to_string(kTeeRingPoints));

  if (R + v.MBR + v.MBCL > v.EB) text_window_write(session, " warning EB < MD/2 + MBR +MBCL");

  SectionWriter sections(out);
  // Crosspiece arm at +X, from its stepped end towards the blend.
  const double end = H + v.MCPL;
  sections.crosspiece(r_in, end);
  sections.crosspiece(R, end);
  sections.crosspiece(R, end - step);
  for (int i = 2; i <= 20; ++i) sections.crosspiece(R, H + v.MCPL * (1 - (i - 1) / 20.0));
  // The blend up into the branch and down again to the other arm.
  for (int m = 1; m <= 11; ++m)
    sections.ring([&](int j) { return blend_ring_point(-1, H, (m - 1) * 9 * kDegree, R, H, j); });
  for (int m = 1; m <= 11; ++m)
    sections.ring(
        [&](int j) { return blend_ring_point(1, -H, (90 - (m - 1) * 9) * kDegree, R, H, j); });
  for (int k = 1; k <= 19; ++k) sections.crosspiece(R, -H - k * v.MCPL / 20);
  sections.crosspiece(R, -end + step);
  sections.crosspiece(R, -end);
  sections.crosspiece(r_in, -end);

  out.write_record(" " + std::to_string(kTeeBranchSections));
  out.write_record(" " + std::to_string(kTeeRingPoints));
  // The branch ends at 19/20 of its nominal length above the blend.
  for (int k = 0; k <= 18; ++k) sections.branch(R, H + k * v.MBCL / 20);
  const double top = H + 19 * v.MBCL / 20;
  sections.branch(R, top - step);
  sections.branch(R, top);
  sections.branch(r_in, top);
  if (out.commit()) return true;
  file_warning_box(session, kMsgMandrelWriteError, name);
  return false;
}

// Removes the elements that lie wholly in the plane z = h: the quadrilaterals
// the two blend sides form across the branch opening and the closing
// elements of the branch's first section.
void remove_opening_elements(Session& session, double h) {
  MandrelState& m = session.mandrel;
  int removed = 0;
  for (int e = 0; e < m.element_count; ++e) {
    auto& nodes = m.element_nodes[static_cast<std::size_t>(e)];
    if (nodes == std::array<int, 4>{}) continue;
    const int corners = nodes[3] == 0 ? 3 : 4;
    bool in_plane = true;
    for (int c = 0; c < corners; ++c) {
      const int node = nodes[static_cast<std::size_t>(c)];
      if (node < 1) {
        session.program.log.write_line(" element " + std::to_string(e + 1) + " corner " +
                                       std::to_string(c + 1) + " of " + std::to_string(corners) +
                                       " nodes " + std::to_string(nodes[0]) + " " +
                                       std::to_string(nodes[1]) + " " + std::to_string(nodes[2]) +
                                       " " + std::to_string(nodes[3]));
        in_plane = false;
        break;
      }
      Vec3 xyz{};
      double value = 0;
      dNODPT(session, node, xyz, value);
      if (std::fabs(xyz[2] - h) > kOnPlane) {
        in_plane = false;
        break;
      }
    }
    if (!in_plane) continue;
    nodes = {0, 0, 0, 0};
    ++removed;
  }
  if (removed == 0) return;
  std::string plane = " element elimination plane is";
  for (double c : {0.0, 0.0, 1.0, -h}) plane += " " + format_real("(F0.4)", c).value_or("");
  session.program.log.write_line(plane);
  session.program.log.write_line("No. elements eliminated=" + std::to_string(removed));
}

}  // namespace

Vec3 crosspiece_ring_point(double rho, double x, int j) {
  return {x, rho * std::cos(theta(j)), rho * std::sin(theta(j))};
}

Vec3 branch_ring_point(double rho, double z, int j) {
  return {rho * std::cos(theta(j)), -rho * std::sin(theta(j)), z};
}

Vec3 blend_ring_point(int side, double c, double phi, double r, double h, int j) {
  const double t = theta(j);
  // The upper half sweeps about the blend axis up into the branch; the lower
  // half stays on the crosspiece.
  if (j <= 51)
    return {c + side * std::sin(phi) * (h - r * std::sin(t)), r * std::cos(t),
            h - (h - r * std::sin(t)) * std::cos(phi)};
  return {side * h * (std::sin(phi) - 1), r * std::cos(t), r * std::sin(t)};
}

bool tee_mandrel_generate(Session& session, const TeeValues& v) {
  MandrelState& m = session.mandrel;
  // The tee's payout takes its size back from the mandrel's "(F10.3)" keys:
  // a value they would change (0.0004 to 0) is refused before any file.
  for (const Row& row : kRows) {
    const std::string fault =
        stored_field_fault(sheet_label(session, row.label), "(F10.3)", v.*row.value.real);
    if (fault.empty()) continue;
    show_error_text(session, fault);
    return false;
  }
  std::string name;
  int length = 0;
  int status = 0;
  select_file(session, kMandrelKind, 2, name, 30, length, ".mnd", 0, status);
  if (status != 0) return true;
  m.mandrel_file_name = name;
  if (!write_section_file(session, v, name)) return false;

  // The mesh file's header is the tee's keys alone: a key left by an earlier
  // design or the post-processor would keep its value over the tee's, and
  // the tee's payout reads its size from these keys.
  session.program.reapay_count = 0;
  session.program.header_var_add_flag = 1;
  int ask = 0;
  read_mnd(session, 0, ask, status);
  session.program.header_var_add_flag = 0;
  if (status != 0) return false;

  mesh_merge_duplicate_nodes(session);
  remove_opening_elements(session, v.MD / 2 + v.MBR);
  // The elements that close a duct end face the other way round.
  for (int e = 0; e < m.element_count; ++e) {
    if (m.element_property[static_cast<std::size_t>(e)] != -1) continue;
    auto& nodes = m.element_nodes[static_cast<std::size_t>(e)];
    std::swap(nodes[0], nodes[1]);
  }
  ++m.mesh_version;
  if (write_fe_mandrel(session)) return true;
  // A mesh save the user cancelled (the name is cleared) leaves the section
  // form; one that failed takes the tee's other files with it.
  return m.mandrel_file_name.empty();
}

void tee_design_dialog(Session& session, std::string& name) {
  DesignSheet<TeeValues> sheet;
  sheet.tag = "TEEGEN1";
  sheet.rows = kRows;  // a value that does not read is named by its row
  sheet.records = kRecords;
  sheet.optional_tail = 1;  // files that end before EOD keep it
  FormwizState& fw = session.designs.formwiz;
  // From CALCULATE on, the parameter file and both mandrel files stand or
  // fall together.
  std::optional<SaveGroup> group;
  TeeValues values;
  session.payout.band_width = 0;
  std::string design = name;
  while (!design.empty() && design.back() == ' ') design.pop_back();
  for (;;) {
    formwiz_reset_fields(fw);
    for (const Row& row : kRows) {
      int status = 0;
      formwiz_add_real8_field(fw, row.label, row.lower, row.upper, values.*row.value.real, status);
    }
    fw.formwiz_option_boxes = {};
    fw.formwiz_kind = kSheetKind;
    fw.formwiz_fields_read = 0;
    const int action = formwiz_action(run_formwiz_sheet(session));
    if (action == kActionReadParams) {
      RecordReader channel;
      int status = 0;
      int index = 0;
      int length = 0;
      std::string chosen = design;
      const std::string_view tags[] = {sheet.tag};
      open_par_file(session, kNoQuestion, tags, chosen, length, channel, status, index);
      if (status < 0) continue;
      design = name = chosen;
      if (status != 0 || index == 0) {
        report_par_read_error(session, chosen);
        return;
      }
      // A value that does not read, or lies outside its row's range, is
      // refused by name as a typed one is.
      // An older file that ends before EOD leaves it as the sheet held it.
      const auto given = [](const TeeValues& v, int row) { return row != 9 || v.EOD != 0; };
      if (!read_design_values(session, chosen, channel, sheet, values) ||
          !values_in_sheet_ranges<TeeValues>(session, values, kRows, given))
        return;
      values.BWID = static_cast<float>(values.BWID);
      continue;
    }
    if (action != kActionWrite && action != kActionCalculate) return;
    read_sheet_rows(fw, values, std::span<const Row>(kRows));
    values.BWID = static_cast<float>(values.BWID);
    session.payout.band_width = static_cast<float>(values.BWID);
    if (action == kActionCalculate && fw.formwiz_fields_read == 0) break;
    if (!choose_par_save_name(session, design)) continue;
    name = design;
    if (action == kActionCalculate) group.emplace(session);
    if (!write_design_file(session, design, sheet, values)) return;
    if (action == kActionCalculate) break;
  }
  if (!group) group.emplace(session);
  if (tee_mandrel_generate(session, values)) group->keep();
}

}  // namespace wyndra
