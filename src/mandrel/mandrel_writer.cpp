#include "mandrel/mandrel_writer.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/edit_format.h"
#include "base/file_save.h"
#include "base/rounding.h"
#include "base/session.h"
#include "base/text_output.h"
#include "base/value_dialog.h"
#include "base/warnings.h"
#include "mandrel/mandrel_output.h"
#include "mandrel/point_database.h"
#include "mandrel/xr_table.h"

namespace wyndra {
namespace {

constexpr double kHalfPi = 1.5707963267948966;

struct Formats {
  EditFormat row = *EditFormat::compile("(2G16.7,I6,G16.7)");
  EditFormat count = *EditFormat::compile("(I6,10X,A60)");
  EditFormat integer = *EditFormat::compile("(I6)");
  EditFormat point = *EditFormat::compile("(I6,1X,3E16.8)");
  EditFormat free_integer = *EditFormat::compile("(I0)");
  EditFormat free_real = *EditFormat::compile("(G0)");
};

// The text of a mandrel file held in memory, written as a FileSave writes it.
struct TextSink {
  std::string text;
  std::string& buffer() { return text; }
  void end_record() { text += '\n'; }
  void write_record(std::string_view record) {
    text += record;
    end_record();
  }
};

template <class Out, class... T>
void write_record(Out& out, const EditFormat& format, const T&... values) {
  format(out.buffer(), values...);
  out.end_record();
}

template <class Out>
void write_rows(Out& out, const Formats& f, const std::array<ProfileRow, kProfileCapacity>& table,
                int count) {
  for (int i = 0; i < count; ++i) {
    const ProfileRow& row = table[static_cast<std::size_t>(i)];
    write_record(out, f.row, static_cast<double>(row.x), static_cast<double>(row.r),
                 nint(row.extra_points), static_cast<double>(row.fit_radius));
  }
}

void delete_row(MandrelState& m, int index) {
  for (int i = index; i + 1 < m.NOPNT; ++i)
    m.MAN[static_cast<std::size_t>(i)] = m.MAN[static_cast<std::size_t>(i + 1)];
  m.MAN[static_cast<std::size_t>(m.NOPNT - 1)] = ProfileRow{};
  --m.NOPNT;
}

// An end face (a closed half-section drawn across an end, to the axis or
// not, in one segment or several): every row of it gives way, silently, to
// its outer row, so that the body keeps its radius up to the end. The row
// kept takes the extra points and fit radius of the face's row next to the
// body's end (the segment into the body at the first end, none at the last).
void keep_outer_end_faces(MandrelState& m) {
  const auto row = [&](int i) -> ProfileRow& { return m.MAN[static_cast<std::size_t>(i)]; };
  const auto face = [&](int first, int last, int edge) {
    int outer = first;
    for (int i = first; i <= last; ++i)
      if (row(i).r > row(outer).r) outer = i;
    row(outer).extra_points = row(edge).extra_points;
    row(outer).fit_radius = row(edge).fit_radius;
    for (int i = last; i >= first; --i)
      if (i != outer) delete_row(m, i);
  };
  if (m.NOPNT < 3) return;
  int last = 0;
  while (last + 1 < m.NOPNT && row(last + 1).x == row(0).x) ++last;
  if (last > 0 && last + 1 < m.NOPNT) face(0, last, last);
  const int end = m.NOPNT - 1;
  int first = end;
  while (first > 0 && row(first - 1).x == row(end).x) --first;
  if (first > 0 && first < end) face(first, end, end);
}

// Rows the later stages cannot use: zero radii inside the body and steps.
void clean_profile(Session& session) {
  MandrelState& m = session.mandrel;
  keep_outer_end_faces(m);
  while (m.NOPNT >= 3) {
    int zero = -1;
    for (int i = 1; i + 1 < m.NOPNT && zero < 0; ++i)
      if (m.MAN[static_cast<std::size_t>(i)].r <= 0.0f) zero = i;
    if (zero < 0) break;
    warning_box_by_number(session, 65);  // "Zero radius in body of X,R data, point deleted"
    delete_row(m, zero);
  }
  if (m.NOPNT >= 1) {
    m.MAN[0].r = std::max(m.MAN[0].r, 0.0f);
    ProfileRow& last = m.MAN[static_cast<std::size_t>(m.NOPNT - 1)];
    last.r = std::max(last.r, 0.0f);
  }
  while (m.NOPNT >= 2) {
    int step = -1;
    for (int i = 1; i < m.NOPNT && step < 0; ++i)
      if (m.MAN[static_cast<std::size_t>(i)].x == m.MAN[static_cast<std::size_t>(i - 1)].x)
        step = i;
    if (step < 0) break;
    warning_box_by_number(session, 66);  // "Step in X,R data, point removed"
    delete_row(m, step);
  }
}

template <class Out>
void write_xr_body(Session& session, Out& out, const Formats& f) {
  MandrelState& m = session.mandrel;
  m.mesh_mandrel = 0;
  out.write_record("XRDATA   (WYNDRA AXISYMMETRIC)");
  write_record(out, f.count, m.symmetry_flag, "(SYMMETRY FLAG)");
  write_record(out, f.count, m.NOPNT, "(NO. OF MANDREL DATA POINTS)");
  write_rows(out, f, m.MAN, m.NOPNT);
  if (m.envelope_count < 1 && m.NOPNT >= 1) build_default_envelope(session);
  write_record(out, f.count, m.envelope_count, "(NO. OF ENVELOPE DATA POINTS)");
  write_rows(out, f, m.envelope_profile, std::max(m.envelope_count, 0));
}

void write_section_body(Session& session, FileSave& out, const Formats& f, int steps) {
  MandrelState& m = session.mandrel;
  m.mesh_mandrel = 1;
  out.write_record("SECTION   (WYNDRA SPAR)");
  write_record(out, f.integer, 1);
  write_record(out, f.integer, steps == 0 ? 2 : 2 * steps + 4);
  write_record(out, f.integer, m.NOPNT);
  if (steps != 0)
    write_section_nodes(session, out, m.MAN, m.NOPNT, m.spar_start_x, -m.spar_end_length,
                        m.spar_core_radius, steps, -m.spar_end_extension);
  for (const double x : {m.spar_start_x, m.spar_end_x})
    for (int k = 1; k <= m.NOPNT; ++k) {
      const ProfileRow& row = m.MAN[static_cast<std::size_t>(k - 1)];
      write_record(out, f.point, k, x, static_cast<double>(row.x), static_cast<double>(row.r));
    }
  if (steps != 0)
    write_section_nodes(session, out, m.MAN, m.NOPNT, m.spar_end_x, m.spar_end_length,
                        m.spar_core_radius, steps, m.spar_end_extension);
}

void write_spine_body(Session& session, FileSave& out, const Formats& f) {
  MandrelState& m = session.mandrel;
  out.write_record("SPINE_MND");
  if (m.spine_radius <= 0.0 || m.spine_radius > 100000.0) m.spine_radius = 50.0;
  int status = 0;
  ask_value(session, 0, 550, 0, 1, m.spine_radius, status, 0);  // "Mandrel Radius"
  write_record(out, f.free_real, m.spine_radius);
  write_record(out, f.free_integer, m.NOPNT);
  write_rows(out, f, m.MAN, m.NOPNT);
  write_record(out, f.free_integer, std::max(m.envelope_count, 0));
  write_rows(out, f, m.envelope_profile, std::max(m.envelope_count, 0));
}

// Names the mandrel file saved as `name` by its name on disk (an earlier
// file in other letters keeps its spelling) and says it was created.
void saved_as(Session& session, const FileSave& out, const std::string& name) {
  const std::string saved = name_on_disk(out, name);
  if (session.mandrel.mandrel_file_name == name) session.mandrel.mandrel_file_name = saved;
  announce_saved(session, "Created Mandrel File>>> " + saved);
}

// The design file's name with ".MND" in place of its extension.
std::string name_after_design(std::string_view design) {
  const std::size_t last = design.find_last_not_of(' ');
  design = last == std::string_view::npos ? std::string_view() : design.substr(0, last + 1);
  const std::size_t dot = design.rfind('.');
  if (dot != std::string_view::npos && dot > 0) design = design.substr(0, dot);
  return std::string(design) + ".MND";
}

}  // namespace

void write_section_nodes(Session& session, FileSave& channel, std::span<const ProfileRow> outline,
                         int count, double x0, double length, double core_radius, int steps,
                         double extension) {
  count = std::clamp(count, 0, static_cast<int>(outline.size()));
  if (steps < 1 || count < 1) return;
  std::vector<double> rho(static_cast<std::size_t>(count));
  std::vector<double> phi(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const double y = outline[static_cast<std::size_t>(i)].x;
    const double z = outline[static_cast<std::size_t>(i)].r;
    rho[static_cast<std::size_t>(i)] = std::sqrt(y * y + z * z) - core_radius;
    phi[static_cast<std::size_t>(i)] = std::atan2(y, z);
  }
  std::vector<Vec3> nodes(static_cast<std::size_t>(steps) * static_cast<std::size_t>(count));
  for (int j = 1; j <= steps; ++j) {
    const double theta = j * kHalfPi / steps;
    const double a = length * std::sin(theta);
    // A rounded end of no length still pulls the outline in, as a flat face.
    const double c =
        length != 0.0 ? std::cos(std::asin(std::clamp(a / length, -1.0, 1.0))) : std::cos(theta);
    for (int i = 0; i < count; ++i) {
      const double r = core_radius + rho[static_cast<std::size_t>(i)] * c;
      const int n = (j - 1) * count + i + 1;
      const Vec3 xyz{x0 + a, r * std::sin(phi[static_cast<std::size_t>(i)]),
                     r * std::cos(phi[static_cast<std::size_t>(i)])};
      add_mesh_node(session, n, xyz, 0.0);
      nodes[static_cast<std::size_t>(n - 1)] = xyz;
    }
  }
  const Formats f;
  auto section = [&](int j, double shift) {
    for (int i = 1; i <= count; ++i) {
      const int n = (j - 1) * count + i;
      const Vec3& p = nodes[static_cast<std::size_t>(n - 1)];
      write_record(channel, f.point, n, p[0] + shift, p[1], p[2]);
    }
  };
  // The sign says which end, also for a length of (minus) zero.
  if (std::signbit(length)) {
    section(steps, extension);
    for (int j = steps; j >= 1; --j) section(j, 0.0);
  } else {
    for (int j = 1; j <= steps; ++j) section(j, 0.0);
    section(steps, extension);
  }
}

std::string xr_mandrel_text(Session& session) {
  clean_profile(session);
  TextSink out;
  write_xr_body(session, out, Formats{});
  return std::move(out.text);
}

bool write_mnd_text(Session& session, std::string_view text) {
  FileSave out(session);
  std::string name;
  if (!open_mandrel_output(session, false, 530, out, name)) return false;
  out.write(text);
  if (!out.commit()) {
    file_warning_box(session, kMsgMandrelWriteError, name);
    return false;
  }
  saved_as(session, out, name);
  return true;
}

bool write_mnd(Session& session, int& ask_name, int kind) {
  MandrelState& m = session.mandrel;
  if (m.NOPNT <= 0 && m.envelope_count <= 0) return false;
  const bool xr = kind == 0 || kind == 1;
  const bool spine = kind == 4;
  // What the readers refuse is not written either.
  if (m.NOPNT > kMaxProfileRows) {
    warning_box_by_number(session, 68);  // "Too many mandrel points"
    return false;
  }
  if ((xr || spine) && m.envelope_count > kMaxProfileRows) {
    warning_box_by_number(session, 69);  // "Too many Envelope points"
    return false;
  }
  const int steps = std::max(m.spar_end_steps, 0);
  if (!xr && !spine && (steps == 0 ? 1 : 2 * steps + 3) > kMaxSegments) {
    warning_box_by_number(session, 119);  // "Too many spine segments"
    return false;
  }
  if (kind == 2 || kind == 3) {
    const std::string& design = session.program.design_file_name;
    const bool blank = design.find_first_not_of(' ') == std::string::npos;
    m.mandrel_file_name = blank ? std::string() : name_after_design(design);
    ask_name = blank ? 1 : 0;
  }

  FileSave out(session);
  std::string name;
  if (!open_mandrel_output(session, ask_name == 1, 530, out, name)) return false;
  const Formats f;
  if (xr) {
    clean_profile(session);
    write_xr_body(session, out, f);
  } else if (spine) {
    write_spine_body(session, out, f);
  } else {
    write_section_body(session, out, f, steps);
  }
  if (!out.commit()) {
    file_warning_box(session, kMsgMandrelWriteError, name);
    return false;
  }
  saved_as(session, out, name);
  return true;
}

}  // namespace wyndra
