/*
 * Works out how many cycles of the current path cover the mandrel and how thick the layer is at
 * its thinnest. The points are walked twice by the same routine: the first walk finds the range of
 * the coverage radius q, from which the cycle count follows, and the second writes the point
 * records and draws the plot, which need that range. Options come from the dialog or from
 * defaults. The scratch file stays open across both walks, so the failure exits after its creation
 * discard it. The pass count is stored only once everything has succeeded.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "analysis/thickness/coverage.h"
#include "analysis/thickness/point_records.h"
#include "analysis/thickness/thickness_build_up.h"
#include "analysis/thickness/thickness_dialog.h"
#include "analysis/thickness/thickness_options.h"
#include "analysis/thickness/thickness_scratch_name.h"
#include "base/edit_format.h"
#include "base/folder_paths.h"
#include "base/log_record.h"
#include "base/rounding.h"
#include "base/session.h"
#include "base/text_output.h"
#include "base/warnings.h"
#include "graphics/drawing_primitives.h"
#include "graphics/profile_view.h"
#include "payout/payout_types.h"
#include "payout/payout_writer.h"

namespace wyndra {
namespace {

constexpr int kMsgThicknessFileError = 96;  // "Error writing thickness file"
constexpr float kTwoPi = 6.2831855f;
constexpr double kDegrees = 57.29577951308232;
constexpr double kLargestPlotRange = 10.0;
constexpr std::string_view kNoCoverage =
    "Thickness build-up: the fibre path has no coverage radius (q = 0 at every point)";

// The points of the current path, 1..n of the store, as the passes read them.
std::span<const Vec3> path_points(const Session& session, int n) {
  // The store counts from 1, so element 0 is skipped. This is a view into the session and not a
  // copy.
  return {&session.payout.path_xyz[1], static_cast<std::size_t>(n)};
}

// The plot of the relative thickness over the profile view.
struct Plot {
  bool on = false;
  double baseline = 0;
  double scale = 0;
  // Where the next segment starts; it has to be set before the first plot_line.
  double last_x = 0;
  double last_y = 0;
};

void plot_line(Session& session, Plot& plot, double x, double y) {
  // Each segment moves to the remembered point first, so drawing done between two calls does not
  // break the curve.
  auto& canvas = session.host.main_window().canvas();
  canvas.move_to(logical_units(plot.last_x), logical_units(plot.last_y));
  canvas.line_to(logical_units(x), logical_units(y));
  cc_GetLastError(session);
  plot.last_x = x;
  plot.last_y = y;
}

// Sets up the profile view and draws the mandrel, the envelope and the
// plot's baseline; false when there is nothing to frame the plot on.
bool start_plot(Session& session, Plot& plot) {
  // A main window with no client area (minimised) has nowhere to show the
  // plot: the build-up goes on without it.
  const platform::Rect& client = session.program.window.client_rect;
  if (client.width() < 1 || client.height() < 1) return true;
  std::array<double, 2> x_window{};
  std::array<double, 2> y_window{};
  int status = 0;
  set_profile_view(session, x_window, y_window, status);
  if (status != 0) return false;
  // The plot takes the lower half of the window. For a window from 0 to 200, h is 100, the
  // baseline lies at 5 and a full-height value at 95.
  const double h = (y_window[1] - y_window[0]) / 2.0;
  plot.on = true;
  plot.baseline = y_window[0] + 0.05 * h;
  plot.scale = 0.9 * h;
  const MandrelState& m = session.mandrel;
  const auto& g = session.graphics;
  // Flattens the rows to x, r, x, r, which is why half the vector's size is passed as the point
  // count below.
  const auto xr_of = [](const std::array<ProfileRow, kProfileCapacity>& rows, int count) {
    std::vector<float> xr;
    for (int i = 0; i < std::clamp(count, 0, kProfileCapacity); ++i) {
      xr.push_back(rows[static_cast<std::size_t>(i)].x);
      xr.push_back(rows[static_cast<std::size_t>(i)].r);
    }
    return xr;
  };
  const std::vector<float> profile = xr_of(m.MAN, m.NOPNT);
  const std::vector<float> envelope = xr_of(m.envelope_profile, m.envelope_count);
  DRWPNT(session, 0, 0, 1, g.mandrel_colour, g.grey_colour, profile,
         static_cast<int>(profile.size() / 2), 2, {});
  DRWPNT(session, 0, 0, 0, g.envelope_colour, g.envelope_text_colour, envelope,
         static_cast<int>(envelope.size() / 2), 2, {});
  if (m.NOPNT >= 1) {
    plot.last_x = m.MAN[0].x;
    plot.last_y = plot.baseline;
    plot_line(session, plot,
              m.MAN[static_cast<std::size_t>(std::min(m.NOPNT, kProfileCapacity) - 1)].x,
              plot.baseline);
  }
  select_pen(session, 1, g.path_colour);
  return true;
}

// Shows the unrounded cycles beside the whole passes; the fibre length is worked out from the
// passes.
void show_summary(Session& session, float cycles, float band_width, float t_min, int passes) {
  std::string text =
      format_real("(F5.1)", cycles).value_or("") + " cycles needed for complete coverage.\n";
  text += "Band width is" + format_real("(F8.2)", band_width).value_or("") + "\n";
  text += "Minimum layer thickness =" + format_real("(F8.2)", t_min).value_or("") + "\n";
  text += "Number of cycles=" + format_int("(I5)", passes).value_or("");
  text +=
      "Total fibre length=" +
      format_real("(G15.6)", passes * session.payout.build_up.circuit_fibre_length).value_or("");
  show_error_text(session, text);
}

// The fault of a point that is not on the profile, in the log and the text
// window; the command ends.
void report_off_profile(Session& session, CoverageFault fault, int number, const Vec3& p) {
  if (fault == CoverageFault::negative_radius) {
    log_record(session, "STOP 10 BILDUP : -VE RADIUS");
    text_window_write(session, "STOP 10 BILDUP : -VE RADIUS");
    return;
  }
  log_record(session, "STOP 20 BILDUP : FIBRE POINT NOT ON MANDREL");
  log_record(session, "L1,FIBPOS(L1)", {number, p[0], p[1], p[2]});
  text_window_write(session, "STOP 20 BILDUP : FIBRE POINT NOT ON MANDREL");
}

// One pass over the points: the coverage radius of every point, the near
// hoop ones from the axial share of the path around them. visit(i, point,
// q) may change the q carried on to the next near-hoop point that finds no
// share; false from evaluation ends the pass.
template <class Visit>
bool coverage_pass(Session& session, std::span<const Vec3> points, const AxialShares& shares,
                   Visit visit) {
  const MandrelState& m = session.mandrel;
  const PayoutState& path = session.payout;
  const std::span<const ProfileRow> rows(m.MAN);
  const int row_count = std::clamp(m.NOPNT, 0, kProfileCapacity);
  // Both values outlive a point: the angle stands in where the next one cannot be worked out, and
  // q serves a near-hoop point with no moving point from it onwards.
  double angle = 0;
  double q = 0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    // The direction runs from the point back to the one before it. The first point has none before
    // it and takes the circuit's stored start direction.
    const Vec3 direction =
        i == 0 ? path.circuit_start_dir[static_cast<std::size_t>(
                     std::clamp(path.path_count, 0, kCircuitCapacity))]
               : unit_vector({points[i - 1][0] - points[i][0], points[i - 1][1] - points[i][1],
                              points[i - 1][2] - points[i][2]});
    CoveragePoint c;
    const CoverageFault fault = evaluate_coverage(rows, row_count, points[i], direction, angle, c);
    // Points before the faulty one have been visited already, so a caller has to undo what its
    // visits did.
    if (fault != CoverageFault::none) {
      report_off_profile(session, fault, static_cast<int>(i + 1), points[i]);
      return false;
    }
    angle = c.angle;
    const double cosine = std::fabs(c.cos_angle);
    // With a radius of 50, an angle of 60 degrees gives q = 25. At 85 degrees the cosine is 0.087,
    // below the limit, so the axial share of the next moving point is used in its place.
    if (cosine >= kNearHoopCosine) {
      q = c.radius * cosine;
    } else if (const int j = shares.next_moving[i]; j >= 0) {
      q = shares.share[static_cast<std::size_t>(j)] * c.radius;
    }
    visit(i, c, q);
  }
  return true;
}

bool write_line(ScratchTextFile& scratch, const std::string& line) {
  scratch.write_line(line);
  return !scratch.failed();
}

}  // namespace

// Status ends as 0 when done, -2 when the dialog is cancelled and -1 on failure. The three write
// flags are results, raised only by the dialog's options. With interactive 1 and no_dialog 1 the
// dialog is skipped, but the plot and the summary still appear.
void BILDUP(Session& session, int interactive, int& write_thk, int& write_th2, int& update_mandrel,
            int no_dialog, int& status) {
  status = 0;
  write_thk = write_th2 = update_mandrel = 0;
  // Done before any return, so that no exit leaves the records of an earlier run behind.
  discard_thickness_scratch(session);
  PayoutState& path = session.payout;
  BuildUpState& o = session.payout.build_up;
  const CircuitRecord circuit = path.circuit_table[static_cast<std::size_t>(
      std::clamp(path.path_count, 0, kCircuitCapacity))];
  const int first = std::clamp(circuit.first, 1, kPathCapacity);
  // Keeps first + n - 1 within the store: a first point at the capacity leaves room for one point
  // at most.
  const int n = std::clamp(circuit.count, 0, kPathCapacity + 1 - first);
  double length = 0;
  for (int j = first; j + 1 < first + n; ++j)
    length += distance(path.path_xyz[static_cast<std::size_t>(j)],
                       path.path_xyz[static_cast<std::size_t>(j) + 1]);
  // One circuit counts as twice the summed steps: steps adding up to 1500 give 3000. Fewer than
  // two points give 0.
  o.circuit_fibre_length = 2.0 * length;

  int defaults_status = 0;
  // A complete path needs no build-up: it counts as one pass and returns with status 0, without a
  // scratch file or plot.
  if (JPID(session, kCompletePath, session.program.winding_type)) {
    path.no_passes = 1;
    set_thickness_material_defaults(session, 1, defaults_status);
    return;
  }

  const bool dialog = interactive == 1 && no_dialog != 1;
  float band_width = 0;
  if (dialog) {
    // Cleared before the dialog runs, so choices from an earlier showing do not carry over.
    o.option_flags = {};
    o.no_filter_flag = o.no_reverse_filter_flag = o.constant_length_flag = 0;
    set_thickness_material_defaults(session, 1, defaults_status);
    if (!run_thickness_options_dialog(session)) {
      status = -2;
      return;
    }
    write_thk = o.option_flags[kWriteThk];
    write_th2 = o.option_flags[kWriteTh2];
    update_mandrel = o.option_flags[kUpdateMandrel];
    o.no_filter_flag = o.option_flags[kNoFilter];
    o.no_reverse_filter_flag = o.option_flags[kNoReverseFilter];
    o.constant_length_flag = o.option_flags[kConstantLength];
    band_width = o.band_width;
    // Stored at once, so the width from the dialog remains even if a later step fails. The other
    // branch stores its width only at the end.
    path.band_width = band_width;
  } else {
    set_thickness_material_defaults(session, 1, defaults_status);
    // A band width never set keeps the default, which a width of 0 would
    // turn into an endless number of cycles.
    if (path.band_width > 0.0f) o.band_width = path.band_width;
    // Written as a negated comparison so that a width that is not a number gets the default too.
    if (!(o.band_width > 0.0f)) o.band_width = default_band_width(session);
    band_width = o.band_width;
    o.no_filter_flag = o.no_reverse_filter_flag = o.constant_length_flag = 0;
  }

  ScratchTextFile& scratch = session.analysis.thickness_scratch;
  const auto scratch_failed = [&session, &status, &write_thk]() {
    discard_thickness_scratch(session);
    file_warning_box(session, kMsgThicknessFileError, thickness_scratch_named());
    write_thk = 0;
    status = -1;
  };
  // Created before the walks, so a folder that cannot be written to is reported before any work is
  // done.
  if (write_thk != 0 && !scratch.create(session.host.file_system(), scratch_folder()))
    return scratch_failed();

  // Cross-section of one band: a width of 10 and a ply of 0.25 give 2.5.
  const float area = band_width * o.ply_thickness;
  const std::span<const Vec3> points = path_points(session, n);
  const AxialShares shares = axial_shares(points);
  // Start values outside any expected q. With no points q_max stays negative, and the test after
  // the walk ends the command.
  double q_max = -1e9;
  double q_min = 1e9;
  const bool first_pass_ok =
      coverage_pass(session, points, shares, [&](std::size_t, const CoveragePoint&, double& q) {
        q_max = std::max(q_max, q);
        q_min = std::min(q_min, q);
      });
  const auto end_failed = [&session, &status, &write_thk]() {
    discard_thickness_scratch(session);
    write_thk = 0;
    status = -1;
  };
  if (!first_pass_ok) return end_failed();
  // Also guards the later divisions by q_max.
  if (!(q_max > 0.0)) {
    show_error_text(session, kNoCoverage);
    return end_failed();
  }
  // The largest q needs the most bands side by side: q_max 50 and a band of 10 give 31.4 cycles,
  // rounded to 31.
  const float cycles = kTwoPi * static_cast<float>(q_max) / band_width;
  const long long whole_cycles = round_half_away(cycles);
  // A band so wide that the path covers the mandrel in less than half a
  // cycle gives no cycles to wind, nor a thickness; one so narrow that it
  // needs more cycles than a payout records gives no payout.
  if (whole_cycles > kMaxPayoutCircuits) {
    show_error_text(session, std::string(kBandWidthField) + " " +
                                 format_real("(G0.6)", band_width).value_or("") +
                                 ": too narrow, the path covers the mandrel in " +
                                 format_real("(G0.4)", cycles).value_or("") +
                                 " cycles of it, more than the " +
                                 std::to_string(kMaxPayoutCircuits) + " a payout file holds");
    return end_failed();
  }
  if (whole_cycles < 1) {
    show_error_text(session, std::string(kBandWidthField) + " " +
                                 format_real("(G0.6)", band_width).value_or("") +
                                 ": too wide, the path covers the mandrel in " +
                                 format_real("(G0.4)", cycles).value_or("") + " cycles of it");
    return end_failed();
  }
  // The count lies between 1 and kMaxPayoutCircuits here, so narrowing it loses nothing.
  const int passes = static_cast<int>(whole_cycles);

  Plot plot;
  if (interactive == 1 && !start_plot(session, plot)) return end_failed();
  // Raises the floor so that the plot spans at most ten to one: q_max 50 with q_min 2 makes it 5.
  // A q_min of 0 gives an infinite ratio and is raised as well.
  if (q_max / q_min > kLargestPlotRange) q_min = q_max / kLargestPlotRange;

  // Order of the records: the point count with the band area, one record for each point, then the
  // passes with the least thickness.
  bool written = write_thk == 0 || write_line(scratch, count_record_text(n, area));
  if (plot.on && n > 0) {
    plot.last_x = points[0][0];
    plot.last_y = plot.baseline;
  }
  const bool second_pass_ok =
      coverage_pass(session, points, shares, [&](std::size_t i, const CoveragePoint& c, double& q) {
        if (write_thk != 0 && written)
          written = write_line(scratch, point_record_text({.number = static_cast<int>(i + 1),
                                                           .x = points[i][0],
                                                           .radius = c.radius,
                                                           .angle = c.angle * kDegrees,
                                                           .value = q,
                                                           .slope = c.slope * kDegrees}));
        // The record above holds q before it is raised, while the raised value is plotted and
        // carried on. With a floor of 5, a q of 2 is recorded as 2, but a following near-hoop
        // point that finds no share starts from 5 and records that.
        const double carried = std::max(q, q_min);
        // Thickness goes as 1/q, so the floor value reaches full height and a q ten times larger a
        // tenth of it.
        if (plot.on)
          plot_line(session, plot, points[i][0], plot.baseline + plot.scale * q_min / carried);
        q = carried;
      });
  if (!second_pass_ok) return end_failed();
  // Closes the curve by dropping it to the baseline at the last point.
  if (plot.on && n > 0) plot_line(session, plot, points[n - 1][0], plot.baseline);

  // Thickness where q is largest, with two bands counted for each pass: 2 * 2.5 * 31 / (6.283 *
  // 50) is about 0.49, close to twice the ply of 0.25 because the passes were rounded from 31.4.
  const float t_min =
      2.0f * area * static_cast<float>(passes) / (kTwoPi * static_cast<float>(q_max));
  if (write_thk != 0 && written) written = write_line(scratch, count_record_text(passes, t_min));
  // The records are buffered: only the flush at the rewind tells that they
  // are all on the disk.
  if (write_thk != 0 && (!written || !scratch.rewind())) return scratch_failed();
  // Reached only when the records, if asked for, are complete; a failed run keeps the earlier pass
  // count.
  path.no_passes = passes;
  path.band_width = band_width;
  if (interactive == 1) show_summary(session, cycles, band_width, t_min, passes);
}

}  // namespace wyndra
