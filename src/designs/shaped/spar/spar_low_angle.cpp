// The low-angle spar winding: band by band, a helical pass along the spar
// and an end turn at each end (over an end dome in mode 4, round an
// elliptical boss in mode 5), from the spar parameter file just saved.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/edit_format.h"
#include "base/file_save.h"
#include "base/folder_paths.h"
#include "base/header_variables.h"
#include "base/named_file_warnings.h"
#include "base/record_reader.h"
#include "base/scratch_file.h"
#include "base/session.h"
#include "base/text_output.h"
#include "base/warnings.h"
#include "designs/axisymmetric/framework/par_files.h"
#include "designs/axisymmetric/framework/scratch_payout.h"
#include "designs/axisymmetric/framework/written_payout.h"
#include "designs/shaped/shaped_designer_state.h"
#include "designs/shaped/spar/spar_dialogs.h"
#include "designs/shaped/spar/spar_dome_plan.h"
#include "designs/shaped/spar/spar_geometry.h"
#include "designs/shaped/spar/spar_parameters.h"
#include "mandrel/mandrel_commands.h"
#include "mandrel/mandrel_reader.h"
#include "mandrel/mandrel_state.h"
#include "mandrel/mandrel_writer.h"
#include "mandrel/point_database.h"
#include "path/band_patterns.h"
#include "payout/emitter_messages.h"
#include "payout/payout_emitter.h"
#include "payout/payout_point_limit.h"
#include "payout/payout_writer.h"

namespace wyndra {
namespace {

constexpr int kPayoutSpar = 32;
constexpr int kMsgPayoutsCreated = 79;  // "Payout files(s) created"
constexpr int kDxfSparSection = 1;
constexpr int kSectionMandrel = 2;
constexpr double kPiForRadius = 3.14159265358979;
constexpr double kDegreesPerRadian = 57.2957795130823;
constexpr double kVertexOffset = 150.0;
constexpr double kLongest = 1.0e6;  // the largest length or angle a field takes
// A winding over the end domes given no number of their sections has them
// written in this many: the chords between them lie within a 1900th of the
// dome's length of the dome the fibre turns on.
constexpr int kDomeSectionsWhenNone = 24;
constexpr char kNormalFeed[] = "ANR04   1.000 ";
constexpr char kRestart[] = "ANR14 INSERT RESTART BLOCK";

void say(Session& session, std::string_view text) {
  text_window_write(session, text);
}
std::string real_text(std::string_view format, double value) {
  return format_real(format, value).value_or("");
}
// A value with its decimals and no blanks before it (and its leading 0).
std::string trimmed_real(std::string_view format, double value) {
  const std::string text = real_text(format, value);
  return text.substr(std::min(text.size(), text.find_first_not_of(' ')));
}

std::string trimmed_name(std::string_view name) {
  const std::size_t first = name.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return std::string(name.substr(first, name.find_last_not_of(' ') - first + 1));
}

// The name up to and including its first full stop (the name and a full
// stop when it has none).
std::string stem_with_dot(std::string_view name) {
  const std::size_t dot = name.find('.');
  return dot == std::string_view::npos ? std::string(name) + "."
                                       : std::string(name.substr(0, dot + 1));
}

// The end domes' sections the mandrel file holds room for: its bands are
// the body's, each dome's and each shaft's.
constexpr int kMostDomeSections = (kMaxSegments - 3) / 2;

// A value and the range its field takes (ends included unless said).
struct FieldRange {
  const char* field;
  double value;
  double low;
  double high = kLongest;
  bool above_low = false;
  bool below_high = false;
  bool whole = false;

  static std::string number(double v) {
    return v == std::trunc(v) ? std::to_string(static_cast<long long>(v))
                              : format_real("(G0)", v).value_or("?");
  }
  std::string range() const {
    std::string text = whole ? "a whole number " : "a number ";
    text += above_low ? "above " + number(low) + " and at most " : "from " + number(low) + " to ";
    return text + (below_high ? "below " : "") + number(high);
  }
  // What is wrong with the value, or nothing.
  std::string fault() const {
    if (!std::isfinite(value)) return std::string(field) + " is no number: it must be " + range();
    const bool over_low = above_low ? value > low : value >= low;
    const bool under_high = below_high ? value < high : value <= high;
    if (over_low && under_high) return {};
    return std::string(field) + " must be " + range();
  }
};

// The checks of the values read; each failure is said in the text window.
bool values_hold(Session& session, int mode, const SparParameters& p) {
  int errors = 0;
  double& feed = shaped_designer_state(session).spar.end_zone_feed;
  // A value that is no number is refused as such: it is not set to 1.0 and
  // wound, as the message of a value out of range would say.
  if (!std::isfinite(feed)) {
    say(session,
        "Error: End zone speed over-ride is no number: it must be a number from 0.01 to 2.0");
    feed = 1.0;
    --errors;
  } else if (!(feed >= 0.01 && feed <= 2.0)) {
    say(session, "Error: 0.01>end feed over-ride> 2.0, value 1.0 set");
    feed = 1.0;
    --errors;
  }
  if (p.end_plane_1 > p.xstart || p.xstart > p.xfinish || p.xfinish > p.end_plane_2) {
    say(session, "Error: end plane 1< xstart < xfinish < end plane 2 , not true");
    --errors;
  }
  // Every value is a finite number of a size a machine winds (a length
  // beyond a kilometre comes of a mistyped value), within what its field
  // may take; each refusal names the field and that range, and says so of
  // a value that is no number at all.
  const double hold_radius = session.payout.emitter.settings.clearance_distance;
  std::vector<FieldRange> fields{
      {"Mandrel Start X", p.xstart, -kLongest},
      {"Mandrel Finish X", p.xfinish, -kLongest},
      {"Minimum arc length around Section", p.min_arc, 0, kLongest, true},
      {"End Plane X Pos 1", p.end_plane_1, -kLongest},
      {"End Plane X Pos 2", p.end_plane_2, -kLongest},
      {"Band Width", session.payout.band_width, 0, kLongest, true},
      {"Wind Angle", p.wind_angle, 0, 90, false, true},
      {"Payout Clearance", session.payout.file.payout_clearance, -kLongest},
      {"Friction Mu", p.friction, -kLongest},
      // The end domes (and the boss arcs) reach out from the ends.
      {"Dome length", p.dome_length, mode == 4 ? 0 : -kLongest},
      {"Dwell Hold radius", hold_radius, 0}};
  if (mode == 4) {
    // The domes close on a shaft; the mandrel file holds two sections of
    // the body and each dome's sections and one more at each shaft's end
    // as its bands.
    fields.push_back({"Shaft Radius", p.shaft_radius, 0});
    fields.push_back({"Shaft Length", p.shaft_length, 0});
    fields.push_back({"No. Dome sections", static_cast<double>(p.dome_sections), 0,
                      static_cast<double>(kMostDomeSections), false, false, true});
  } else {
    fields.push_back({"Elliptal boss Dim A", p.boss_a, -kLongest});
    fields.push_back({"Elliptal boss Dim B", p.boss_b, -kLongest});
    fields.push_back({"Envelope Vertex Offset", p.vertex_offset, -kLongest});
    fields.push_back({"Boss Rotation Angle", p.boss_rotation * kDegreesPerRadian, -kLongest});
  }
  for (const FieldRange& field : fields) {
    const std::string fault = field.fault();
    if (fault.empty()) continue;
    say(session, "Error: " + fault);
    --errors;
  }
  return errors == 0;
}

// The clearance mode the run winds with; false when it needs an envelope
// that is not there.
bool settle_clearance(Session& session) {
  EmitterSettings& s = session.payout.emitter.settings;
  if (s.clearance_mode_word != 0 && s.clearance_mode_word != 6 && s.clearance_mode_word != 8) {
    warning_beep(session);
    say(session, "Invalid clearance mode, const. fib. len assumed");
    s.clearance_mode_word = 0;
  }
  if (session.mandrel.envelope_count == 0 && s.clearance_mode_word != 0) {
    warning_beep(session);
    say(session, "No envelope data from dxf file");
    return false;
  }
  if (s.clearance_mode_word != 0)
    session.payout.file.payout_clearance = 5 * session.mandrel.spar_core_radius + 10;
  return true;
}

// The section outline (and its envelope) from the mandrel file or the DXF
// drawing the parameter file names; the section mandrel file is written.
bool build_mandrel(Session& session, int mode, const SparParameters& p) {
  MandrelState& m = session.mandrel;
  m.spar_start_x = p.xstart;
  m.spar_end_x = p.xfinish;
  m.spar_end_length = p.dome_length;
  // The fibre turns on the domes the file holds: it holds them also where
  // no number of their sections was given.
  m.spar_end_steps = mode != 4 ? 0 : p.dome_sections > 0 ? p.dome_sections : kDomeSectionsWhenNone;
  if (mode == 4 && p.dome_sections == 0)
    say(session, "No. Dome sections 0: the end domes are written in " +
                     int_to_text(kDomeSectionsWhenNone) + " sections");
  m.spar_core_radius = mode == 4 ? p.shaft_radius : 0;
  m.spar_end_extension = mode == 4 ? p.shaft_length : 0;
  const std::string name = trimmed_name(m.dxf_file_name);
  // The drawing is looked for in the working folder only.
  if (!name.empty() && !is_bare_name(name)) {
    show_error_text(session, "DXF file name is not a bare name: " + name);
    return false;
  }
  const auto lower = [](std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](char c) {
      return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return text;
  };
  // The run replaces its own mandrel and payout files: an outline read from
  // one of them would be lost with the envelope it holds.
  const std::string own = lower(stem_with_dot(session.program.design_file_name));
  if (!name.empty() && (lower(name) == own + "mnd" || lower(name) == own + "pay")) {
    show_error_text(session, "The DXF file " + name +
                                 " is this design's own output file: name another outline");
    return false;
  }
  if (!name.empty() && !find_file_ignoring_case(".", name)) {
    show_error_text(session, "DXF file not found: " + name);
    return false;
  }
  const std::size_t dot = name.find('.');
  const std::string extension = dot == std::string::npos ? std::string() : lower(name.substr(dot));
  int status = 0;
  if (extension != ".mnd") {
    EXTDXF(session, kDxfSparSection, status);
    return status == 0;
  }
  m.mandrel_file_name = name;
  int ask = 0;
  read_mnd(session, 0, ask, status);
  if (status < 0) return false;
  if (m.duct_count == 1 && m.sections_per_duct[0] == 2) {
    // The first section is the outline, the second its envelope.
    const int points = m.points_per_section[0];
    if (points > kMaxProfileRows) {
      warning_box_by_number(session, 68);  // "Too many mandrel points"
      return false;
    }
    for (int j = 1; j <= points; ++j) {
      Vec3 a{};
      Vec3 b{};
      double value = 0;
      dNODPT(session, j, a, value);
      dNODPT(session, points + j, b, value);
      const auto row = static_cast<std::size_t>(j - 1);
      m.MAN[row] = {static_cast<float>(a[1]), static_cast<float>(a[2]), 0, 0};
      m.envelope_profile[row] = {static_cast<float>(b[1]), static_cast<float>(b[2]), 0, 0};
    }
    m.NOPNT = points;
    m.envelope_count = points;
  }
  // A run that cannot wind writes (and announces) no mandrel.
  if (!settle_clearance(session)) return false;
  m.mandrel_file_name = stem_with_dot(session.program.design_file_name) + "mnd";
  ask = 0;
  return write_mnd(session, ask, kSectionMandrel);
}

std::string progress_record(const Session& session, int band, int bands) {
  const std::string& design = session.program.design_file_name;
  std::string text = "ANR01PRG " + design.substr(0, design.find('.')) +
                     " PROGRESS=" + format_int("(I3)", band).value_or("***") + " " +
                     format_int("(I3)", bands).value_or("***");
  text.resize(80, ' ');
  return text;
}

struct Turns {
  std::vector<double> band_angle;  // mode 4: the wind angle of each band, degrees
  double pass_angle = 0;           // mode 5: the wind angle of the passes, degrees
};

// The bands; false when a section cut or a write failed.
bool wind_bands(Session& session, SparRun& run, const Turns& turns, int bands) {
  EmitterState& emitter = session.payout.emitter;
  const std::string end_feed =
      "ANR04" +
      format_real("(F8.3)", shaped_designer_state(session).spar.end_zone_feed).value_or("") + " ";
  platform::SystemServices& clock = session.host.system();
  double started = 0;
  for (int band = 1; band <= bands && !run.failed; ++band) {
    if (band == 1) {
      started = clock.monotonic_seconds();
      run.point_index = 0;
    }
    if (band == 2) {
      const double elapsed = clock.monotonic_seconds() - started;
      say(session, "Estimated calculation time (seconds)=" +
                       int_to_text(static_cast<int>(std::min(elapsed * bands, 2e9))));
    }
    if (band == bands && bands > 2)
      say(session, "Band/Bands/Points= " + int_to_text(band) + " " + int_to_text(bands) + " " +
                       int_to_text(emitter.emitted_point_count));
    if (run.mode == 4) {
      // The turn at the start end runs on from the pass before it, at that
      // pass's angle; the first comes down into the first pass.
      const double angle = turns.band_angle[static_cast<std::size_t>(band - 1)];
      const double arriving =
          band == 1 ? angle : turns.band_angle[static_cast<std::size_t>(band - 2)];
      write_payout_line(emitter, end_feed);
      spar_end_dome_turn(session, run, 1, band == 1, arriving);
      write_payout_line(emitter, kNormalFeed);
      spar_section_helix(session, run, run.xstart, run.xfinish, run.end_arc[1], angle);
      write_payout_line(emitter, end_feed);
      spar_end_dome_turn(session, run, 2, false, angle);
      write_payout_line(emitter, kNormalFeed);
      spar_section_helix(session, run, run.xfinish, run.xstart, run.end_arc[2], angle);
    } else {
      const int first = band == 1 ? 1 : 2;
      if (band == 1) run.end_arc[1] = 0;
      spar_boss_turn(session, run, 1, first);
      spar_section_helix(session, run, run.xstart, run.xfinish, run.end_arc[1], turns.pass_angle);
      spar_boss_turn(session, run, 2, 2);
      spar_section_helix(session, run, run.xfinish, run.xstart, run.end_arc[2], turns.pass_angle);
    }
    if (band < bands) {
      write_payout_line(emitter, progress_record(session, band, bands));
      write_payout_line(emitter, kRestart);
    }
  }
  return !run.failed && emitter.payout_channel != nullptr && !emitter.payout_channel->failed();
}

void report_deviations(Session& session, const SparRun& run, const SparParameters& p) {
  const auto values = [](std::initializer_list<double> list) {
    std::string text;
    for (double v : list) text += real_text("(f0.1)", v) + " ";
    return text;
  };
  const auto& e1 = run.deviation[1];
  const auto& e2 = run.deviation[2];
  const double a = p.wind_angle;
  say(session, "end2 max/min angle deviation " + values({e1[0], e1[1], e1[2], e1[3]}));
  say(session, "end1 max/min angle deviation " + values({e2[0], e2[1], e2[2], e2[3]}));
  say(session, "Boss parms " + values({p.boss_a, p.boss_b, p.boss_rotation, a}));
  say(session, "e2+/-alpha " + values({e1[0] - a, e1[1] - a, e1[2] + a, e1[3] + a}));
  say(session, "e1+/-alpha " + values({e2[0] - a, e2[1] - a, e2[2] + a, e2[3] + a}));
}

// The header, with the winding's keys as they stood before the band pattern
// added its own, then the points laid in the scratch file. The session keeps
// the pattern's keys behind the header's.
bool write_spar_payout(Session& session, FileSave& pay, const PayoutHeader& header,
                       const std::string& scratch) {
  ProgramState& program = session.program;
  const auto laid_keys = program.reapay_vars;
  const int laid_count = program.reapay_count;
  program.reapay_count = 0;
  if (!RHED(session, pay, header, nullptr)) return false;
  for (int i = 0; i < laid_count; ++i) store_header_line(session, laid_keys[i], 1);
  RecordReader records;
  if (!records.open(scratch)) {
    scratch_file_warning(session, kMsgFileOpenError, scratch);
    return false;
  }
  std::string_view record;
  ReadStatus read;
  while ((read = records.read_record(record)) == ReadStatus::ok) pay.write_record(record);
  if (read == ReadStatus::error) {
    scratch_file_warning(session, kMsgFileReadError, scratch);
    return false;
  }
  return true;
}

// The end dome draws every outline point in towards a shaft inside the
// section; false, said, when the shaft reaches the outline.
bool dome_closes_on_the_shaft(Session& session, const SparDome& dome) {
  double nearest = 1e300;
  for (const auto& v : dome.vertex) nearest = std::min(nearest, std::hypot(v[0], v[1]));
  if (dome.vertex.empty() || dome.shaft_radius < nearest) return true;
  say(session, "Error: Shaft Radius must be below the section's nearest point to the axis, " +
                   trimmed_real("(F12.3)", nearest));
  return false;
}

// Names the wind angle typed and the smallest one that would turn.
void refuse_turn_on_the_shaft(Session& session, double wind_angle, double smallest) {
  say(session, "Error: at Wind Angle " + trimmed_real("(F12.3)", wind_angle) +
                   " the fibre does not turn on the dome: it reaches the shaft or runs back "
                   "round the axis; the smallest wind angle that turns on the dome is " +
                   trimmed_real("(F12.2)", smallest));
}

// The run after the opening line; false when the band pattern was given up,
// which ends the run without its closing line.
bool run_generator(Session& session, int mode, bool& written) {
  SaveGroup files(session);
  SparParameters p;
  if (!read_spar_parameters(session, mode, p)) return true;
  if (!values_hold(session, mode, p)) return true;
  if (!build_mandrel(session, mode, p) || !settle_clearance(session)) return true;

  MandrelState& m = session.mandrel;
  EmitterState& emitter = session.payout.emitter;
  const double offset = mode == 5 ? p.vertex_offset : kVertexOffset;
  emitter.settings.end_cap_centre = {Vec3{p.end_plane_1 - offset, 0, 0},
                                     Vec3{p.end_plane_2 + offset, 0, 0}};
  emitter.settings.end_plane_x = {p.end_plane_1, p.end_plane_2};
  start_payout_emission(emitter);
  session.payout.path_count = 1;

  const double perimeter = section_perimeter(m);
  if (!(perimeter > 0)) {
    show_error_text(session, "Spar section does not surround the spar axis");
    return true;
  }
  const double alpha = p.wind_angle / kDegreesPerRadian;
  SparRun run;
  run.mode = mode;
  run.dir = -p.rotation;
  run.min_arc = p.min_arc;
  run.xstart = p.xstart;
  run.xfinish = p.xfinish;
  run.dome_length = p.dome_length;
  run.boss_a = p.boss_a;
  run.boss_b = p.boss_b;
  run.boss_rotation = p.boss_rotation;
  run.deviation.fill({-300, 300, -300, 300});
  // Every pass point is kept in the fibre path store.
  if (!spar_passes_fit(session, run, p.wind_angle)) {
    say(session, "Error: too many points for the fibre path store, widen the band or the arc");
    return true;
  }
  int bands = spar_band_count(session, p.wind_angle);
  say(session, "Mandrel perimeter= " + real_text("(F0.2)", perimeter));
  say(session, "Mean Mandrel Radius= " + real_text("(F0.2)", perimeter / (2 * kPiForRadius)));

  const std::string stem = stem_with_dot(m.mandrel_file_name);
  PayoutFileState& payout = session.payout.file;
  session.program.payout_file_name = stem + "PAY";
  m.mandrel_file_name = stem + "MND";
  FileSave pay(session);
  if (!pay.open(session.program.payout_file_name)) {
    file_warning_box(session, kMsgPayoutOpenError, session.program.payout_file_name);
    return true;
  }
  // The points go to a scratch file first: the header states how many were
  // written.
  ScratchFile scratch;
  FileSave points(session);
  if (scratch.path().empty() || !points.open_scratch(scratch.path())) {
    scratch_file_warning(session, kMsgFileOpenError, scratch.path());
    return true;
  }
  EmitterChannel channel(emitter, &EmitterState::payout_channel, points,
                         keep_written_payout(session));
  session.payout.no_passes = 1;
  payout.payout_angt = 360.0f;
  session.payout.payout_type = kPayoutSpar;
  PayoutHeader header;
  header.no_passes = 1;
  header.clearance = payout.payout_clearance;
  header.band_width = session.payout.band_width;
  header.angt = payout.payout_angt;
  header.mandrel_name = m.mandrel_file_name;
  header.mesh_mandrel = 1;
  header.type = kPayoutSpar;
  // The header carries this winding's keys only, none an earlier design left.
  session.program.reapay_count = 0;
  say(session, "Number of bands = " + int_to_text(bands));

  const double length = p.xfinish - p.xstart;
  // Degrees per circuit: two passes and two turns round the section.
  double rotation = 360.0 + (length * 2 * std::tan(alpha) / perimeter) * 360;
  if (mode == 4) {
    run.dome = spar_dome(m, run.dir, p.shaft_radius, p.dome_length);
    if (!dome_closes_on_the_shaft(session, run.dome)) return true;
    if (!spar_circuit_rotation(session, run, p.wind_angle, rotation)) {
      refuse_turn_on_the_shaft(session, p.wind_angle,
                               spar_smallest_turning_angle(session, run.dome));
      return true;
    }
  }
  session.payout.no_passes = bands;
  double factor = 1;
  double split = 1;
  int dwell_mode = 0;
  int pattern = 1;
  int status = 0;
  choose_band_pattern(session, rotation, factor, split, dwell_mode, 0, pattern, 2, status);
  if (status < 0) return false;
  bands = session.payout.no_passes;

  // The pattern's correction goes into the passes' wind angle.
  Turns turns;
  turns.pass_angle = p.wind_angle;
  if (mode == 5) {
    const double c = 0.5 * rotation * (factor - 1);
    // A spar of no length has no helix to take the band's extra rotation.
    if (length != 0)
      turns.pass_angle =
          std::atan((std::tan(alpha) * length + perimeter * c / 360) / length) * kDegreesPerRadian;
    say(session, "Modified Wind Angle " + real_text("(f10.3)", turns.pass_angle));
  } else {
    // Each band starts where the pattern puts it, the first where the
    // section crosses +z, the others a pattern's rotation on.
    SectionCut cut;
    if (!MAN_SEC_DIST_IP(session, run, 0, run.xstart, cut)) return true;
    const int walk = run.dir * outline_sense(m);
    const double first = walk == 1 ? cut.s : perimeter - cut.s;
    const BandAngles angles = spar_band_angles(
        session, run, first, rotation * factor / 360 * perimeter, bands, p.wind_angle);
    // The pattern's correction took a band's angle below where it turns:
    // the angle typed is named, and the smallest at which the run winds,
    // taking its pattern there as it was taken here.
    if (angles.on_shaft) {
      const SparPatternPick pick =
          spar_pattern_taken(session.path.band_pattern, bands, rotation * factor);
      const double smallest = spar_smallest_winding_angle(session, run, first, pick, p.wind_angle);
      if (smallest < 90)
        refuse_turn_on_the_shaft(session, p.wind_angle, smallest);
      else
        say(session, "Error: at Wind Angle " + trimmed_real("(F12.3)", p.wind_angle) +
                         " the fibre does not turn on the dome with this band pattern, nor at "
                         "any wind angle up to " +
                         trimmed_real("(F12.2)", p.wind_angle + 2) + ": choose another pattern");
      return true;
    }
    if (!angles.found) {
      say(session,
          "Error: no wind angle near the one given lays the bands where the band pattern puts "
          "them: choose another pattern or wind angle");
      return true;
    }
    turns.band_angle = angles.angles;
    run.end_arc[1] = first;
    const auto [low, high] = std::minmax_element(turns.band_angle.begin(), turns.band_angle.end());
    say(session, "Modified Wind Angle " + real_text("(f10.3)", turns.band_angle.front()));
    if (*high - *low >= 0.0005)
      say(session, "Modified Wind Angles from " + real_text("(f0.3)", *low) + " to " +
                       real_text("(f0.3)", *high));
  }
  // The post-processor holds back every mandrel step against the one sense
  // this record names: it names the sense the walk turns the mandrel, or
  // a winding the other way would never turn it at all.
  write_payout_line(emitter, run.dir * outline_sense(m) > 0 ? "ANR121" : "ANR131");
  // Nor may the eye ask it to turn back where the fibre's line swings back
  // over a dome's crown.
  // An eye that the hold could not keep from stepping back is one the
  // machine would not follow: such a winding is refused whole.
  if (mode == 4) {
    emitter.eye_sense = run.dir * outline_sense(m);
    emitter.refuse_step_back = true;
  }
  if (!wind_bands(session, run, turns, bands)) {
    if (!run.failed) scratch_file_warning(session, kMsgFileWriteError, scratch.path());
    return true;
  }
  if (!emitter.step_back.empty()) {
    say(session, "Error: the spar winding is refused, nothing written: " + emitter.step_back);
    return true;
  }
  if (mode == 5) report_deviations(session, run, p);

  // Counted as wound, before the payout takes the place of an earlier one:
  // a refused winding leaves no file of its own (the mandrel goes with it).
  if (!payout_points_fit(session, "the spar winding",
                         static_cast<double>(emitter.emitted_point_count)))
    return true;
  session.payout.circuit_table[1] = {1, emitter.emitted_point_count};
  session.payout.path_count = 1;
  if (!points.commit()) {
    scratch_file_warning(session, kMsgFileWriteError, scratch.path());
    return true;
  }
  header.point_count = emitter.emitted_point_count;
  if (!write_spar_payout(session, pay, header, scratch.path())) return true;
  if (!pay.commit()) {
    file_warning_box(session, kMsgPayoutWriteError, session.program.payout_file_name);
    return true;
  }
  files.keep();
  written = true;
  written_payout_saved(session);
  console_write_msg(session, kMsgPayoutsCreated);
  view_design_payout(session);
  return true;
}

}  // namespace

bool spar_low_angle_generate(Session& session, int mode) {
  say(session, "Spar winding started");
  if (mode != 4 && mode != 5) {
    warning_beep(session);
    say(session, " IOPT INVALID IN SPAR, la");
    return false;
  }
  bool written = false;
  const bool finished = run_generator(session, mode, written);
  forget_written_payout(session);
  if (finished) say(session, "Spar winding finished");
  return written;
}

}  // namespace wyndra
