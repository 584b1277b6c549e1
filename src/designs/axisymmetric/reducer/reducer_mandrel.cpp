// The pipe reducer's data checks and its mandrel: the symmetric profile with
// the two wind start stations, and the clearance envelope round it.
#include <cmath>
#include <string>
#include <utility>

#include "base/edit_format.h"
#include "base/session.h"
#include "base/single_field.h"
#include "base/text_output.h"
#include "base/warnings.h"
#include "designs/axisymmetric/framework/formwiz_sheet.h"
#include "designs/axisymmetric/pipe_winding.h"
#include "designs/axisymmetric/reducer/reducer.h"
#include "mandrel/xr_table.h"

namespace wyndra {
namespace {

constexpr int kMsgSeeTextWindow = 437;  // "Read Wyndra Text Window for errors and warnings"

// The fields in the order of their labels.
enum CheckedField : std::size_t {
  kR1,
  kR2,
  kL1,
  kL2,
  kL3,
  kC1,
  kC2,
  kBW,
  kMR,
  kLW,
  kA1,
  kA2,
  kFrictionField,
  kNELE,
  kC3
};

// A field's label as the sheet shows it, without its trailing blanks.
std::string label_of(std::size_t field) {
  std::string label = kReducerFieldLabels[field];
  while (!label.empty() && label.back() == ' ') label.pop_back();
  return label;
}

// Inserts a row at x on the profile between its neighbours, when x lies
// strictly inside it and no row has that X.
void insert_station(Session& session, double x, int& count, ProfileTable& table) {
  const auto xs = static_cast<float>(x);
  for (int k = 0; k + 1 < count; ++k) {
    const ProfileRow& a = table[static_cast<std::size_t>(k)];
    const ProfileRow& b = table[static_cast<std::size_t>(k) + 1];
    if (xs == a.x || xs == b.x) return;
    if (xs > a.x && xs < b.x) {
      const double r = a.r + (x - a.x) * (b.r - a.r) / (b.x - a.x);
      int status = 0;
      insert_xr_point_sorted(session, x, r, 0, 0, count, table, status);
      return;
    }
  }
}

}  // namespace

void check_reducer_data(Session& session, ReducerParameters& p, int& status) {
  p.wind_kind = p.LW > p.L2 ? kFullWind : kPartWind;
  int errors = 0;
  // Each line keeps the check's own text and adds what the sheet calls the
  // field and what it must be.
  const auto check = [&](bool failed, const std::string& line, const std::string& why) {
    if (!failed) return;
    text_window_write(session, line + " - " + why);
    ++errors;
  };
  const auto is = [](std::size_t field) { return label_of(field); };
  check(p.R1 <= 0, "Invalid R1", is(kR1) + " must be above 0");
  check(p.R2 <= 0, "Invalid R2", is(kR2) + " must be above 0");
  check(p.R1 >= p.R2, "Error R2 <= R1", is(kR2) + " must be above " + is(kR1));
  check(p.L1 <= 0, "Error L1", is(kL1) + " must be above 0");
  check(p.L2 <= 0, "Error L2", is(kL2) + " must be above 0");
  check(p.L3 <= 0, "Error L3", is(kL3) + " must be above 0");
  check(p.L1 >= p.L2, "Error L2 <= L1", is(kL2) + " must be above " + is(kL1));
  check(p.L2 >= p.L3, "Error L3 <= L2", is(kL3) + " must be above " + is(kL2));
  check(p.A1 <= 0, "Invalid A1", is(kA1) + " must be above 0");
  check(p.A2 <= 0, "Invalid A2", is(kA2) + " must be above 0");
  check(p.wind_kind == kFullWind && p.A1 >= p.A2, "Error A2 <= A1",
        is(kA2) + " must be above " + is(kA1) + " when the wind runs out to the ends");
  check(p.LW >= p.L3 || p.LW <= p.L1, "Error LW >= L3 or LW <= L1",
        is(kLW) + " must lie between " + is(kL1) + " and " + is(kL3));
  check(p.C1 <= 0, "Invalid C1", is(kC1) + " must be above 0");
  check(p.C2 < 0, "Invalid C2", is(kC2) + " cannot be negative");
  check(p.C3 < 0, "Invalid C3", is(kC3) + " cannot be negative");
  check(p.BW <= 0, "Invalid BW", is(kBW) + " must be above 0");
  check(p.MR != 1 && p.MR != -1, "Invalid MR", is(kMR) + " must be 1 or -1");
  // A NaN as well: the turns are fitted to it.
  check(!(p.MU > 0), "Invalid MU", is(kFrictionField) + " must be above 0");
  // Beyond the pipe's largest a turn is of nothing and no taper path solves.
  if (p.MU > kMostPipeFriction) {
    text_window_write(session, is(kFrictionField) + ": " + real_range_text(0, kMostPipeFriction));
    ++errors;
  }
  check(p.band_pattern_mode < 0 || p.band_pattern_mode > 2, "Invalid BP MODE",
        "Band Pattern Mode must be 0, 1 or 2");
  check(p.NELE < 30, "NELE < 30", is(kNELE) + " must be at least 30");
  // The mandrel, its envelope and the payout hold single-precision fields:
  // a value one cannot hold would be wound as another (infinity, or 0).
  const auto fits = [&](const std::string& field, double value) {
    const std::string fault = single_field_fault(field, value);
    if (fault.empty()) return;
    text_window_write(session, fault + ": " + format_real("(G0.6)", value).value_or(""));
    ++errors;
  };
  const std::pair<CheckedField, double> stored[] = {
      {kR1, p.R1}, {kR2, p.R2}, {kL1, p.L1},           {kL2, p.L2}, {kL3, p.L3},
      {kC1, p.C1}, {kC2, p.C2}, {kBW, p.BW},           {kLW, p.LW}, {kA1, p.A1},
      {kA2, p.A2}, {kC3, p.C3}, {kFrictionField, p.MU}};
  for (const auto& [field, value] : stored) fits(is(field), value);
  // The envelope's ends lie the clearances beyond the mandrel's.
  if (errors == 0) {
    fits(is(kL3) + " with " + is(kC2) + " and " + is(kC1), p.L3 + p.C2 + p.C1);
    fits(is(kR2) + " with " + is(kC1), p.R2 + p.C1);
    fits(is(kR1) + " with " + is(kC3), p.R1 + p.C3);
  }
  text_window_write(session, p.wind_kind == kFullWind ? "Full Wind LW>L2" : "Part Wind LW<L2");
  status = 0;
  if (errors == 0) return;
  warning_box_by_number(session, kMsgSeeTextWindow);
  status = -1;
}

void build_reducer_mandrel(Session& session, const ReducerParameters& p) {
  MandrelState& m = session.mandrel;
  int status = 0;
  m.NOPNT = 0;
  const double profile[][2] = {{-p.L3, p.R1}, {-p.L2, p.R1}, {-p.L1, p.R2},
                               {p.L1, p.R2},  {p.L2, p.R1},  {p.L3, p.R1}};
  for (const auto& row : profile)
    insert_xr_point_sorted(session, row[0], row[1], 0, 0, m.NOPNT, m.MAN, status);
  insert_station(session, -p.LW, m.NOPNT, m.MAN);
  insert_station(session, p.LW, m.NOPNT, m.MAN);
  // Points along each segment, about one to every half end radius.
  for (int k = 0; k < m.NOPNT; ++k) {
    ProfileRow& row = m.MAN[static_cast<std::size_t>(k)];
    row.extra_points =
        k + 1 < m.NOPNT
            ? static_cast<float>(
                  std::floor((m.MAN[static_cast<std::size_t>(k) + 1].x - row.x) / (p.R1 / 2) + 0.5))
            : 0.0f;
  }

  m.envelope_count = 0;
  const double l3 = p.L3 + p.C2;
  const double envelope[][2] = {{-(l3 + p.C1), 0},
                                {-l3, p.R1 + p.C3},
                                {-(p.L2 + p.C2), p.R1 + p.C3},
                                {-(p.L1 + p.C2), p.R2 + p.C1},
                                {p.L1 + p.C2, p.R2 + p.C1},
                                {p.L2 + p.C2, p.R1 + p.C3},
                                {l3, p.R1 + p.C3},
                                {l3 + p.C1, 0}};
  for (const auto& row : envelope)
    insert_xr_point_sorted(session, row[0], row[1], 0, 0, m.envelope_count, m.envelope_profile,
                           status);
  m.symmetry_flag = 0;
}

}  // namespace wyndra
