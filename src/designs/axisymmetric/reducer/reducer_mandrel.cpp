// The pipe reducer's data checks and its mandrel: the symmetric profile with
// the two wind start stations, and the clearance envelope round it.
#include <cmath>
#include <string>

#include "base/session.h"
#include "base/text_output.h"
#include "base/warnings.h"
#include "designs/axisymmetric/framework/formwiz_sheet.h"
#include "designs/axisymmetric/pipe_winding.h"
#include "designs/axisymmetric/reducer/reducer.h"
#include "mandrel/xr_table.h"

namespace wyndra {
namespace {

constexpr int kMsgSeeTextWindow = 437;      // "Read Wyndra Text Window for errors and warnings"
constexpr std::size_t kFrictionField = 12;  // MU among the fields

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
  const auto check = [&](bool failed, const std::string& line) {
    if (!failed) return;
    text_window_write(session, line);
    ++errors;
  };
  check(p.R1 <= 0, "Invalid R1");
  check(p.R2 <= 0, "Invalid R2");
  check(p.R1 >= p.R2, "Error R2 <= R1");
  check(p.L1 <= 0, "Error L1");
  check(p.L2 <= 0, "Error L2");
  check(p.L3 <= 0, "Error L3");
  check(p.L1 >= p.L2, "Error L2 <= L1");
  check(p.L2 >= p.L3, "Error L3 <= L2");
  check(p.A1 <= 0, "Invalid A1");
  check(p.A2 <= 0, "Invalid A2");
  check(p.wind_kind == kFullWind && p.A1 >= p.A2, "Error A2 <= A1");
  check(p.LW >= p.L3 || p.LW <= p.L1, "Error LW >= L3 or LW <= L1");
  check(p.C1 <= 0, "Invalid C1");
  check(p.C2 < 0, "Invalid C2");
  check(p.C3 < 0, "Invalid C3");
  check(p.BW <= 0, "Invalid BW");
  check(p.MR != 1 && p.MR != -1, "Invalid MR");
  check(!(p.MU > 0), "Invalid MU");  // a NaN as well: the turns are fitted to it
  // Beyond the pipe's largest a turn is of nothing and no taper path solves.
  check(p.MU > kMostPipeFriction, std::string(kReducerFieldLabels[kFrictionField]) + ": " +
                                      real_range_text(0, kMostPipeFriction));
  check(p.band_pattern_mode < 0 || p.band_pattern_mode > 2, "Invalid BP MODE");
  check(p.NELE < 30, "NELE < 30");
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
