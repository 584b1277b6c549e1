#include <algorithm>
#include <array>
#include <limits>
#include <string_view>

#include "base/header_variables.h"
#include "base/record_reader.h"
#include "base/session.h"
#include "base/text_output.h"
#include "base/warnings.h"
#include "mandrel/list_reader.h"
#include "mandrel/mandrel_bodies.h"
#include "mandrel/point_database.h"

namespace wyndra {
namespace {

// A section outline needs a few points; more than the element table holds
// could never be meshed.
constexpr int kMinSectionPoints = 3;
constexpr int kMaxSectionPoints = kMaxElements;

struct DuctShape {
  int sections = 0;
  int points = 0;
  int first_node = 0;  // nodes of the ducts before this one
};

// Reads one duct's point records; marks whether any section misses the axis.
// False when a record does not read or the node arrays cannot grow.
bool read_duct(Session& session, ListReader& list, const DuctShape& duct, bool& off_axis) {
  const int p = duct.points;
  for (int s = 1; s <= duct.sections; ++s) {
    Vec3 centre{};
    double y_min = std::numeric_limits<double>::max(), y_max = -y_min;
    double z_min = y_min, z_max = -y_min;
    for (int k = 1; k <= p; ++k) {
      int index = 0;
      Vec3 xyz{};
      if (list.read({index, xyz[0], xyz[1], xyz[2]}) != kReadOk) return false;
      if (!add_mesh_node(session, duct.first_node + (s - 1) * p + k, xyz, 0.0)) return false;
      for (std::size_t i = 0; i < 3; ++i) centre[i] += xyz[i];
      y_min = std::min(y_min, xyz[1]);
      y_max = std::max(y_max, xyz[1]);
      z_min = std::min(z_min, xyz[2]);
      z_max = std::max(z_max, xyz[2]);
    }
    for (double& c : centre) c /= p;
    if (!add_mesh_node(session, duct.first_node + duct.sections * p + s, centre, 0.0)) return false;
    if (y_min * y_max >= 0.0 || z_min * z_max >= 0.0) off_axis = true;
  }
  return true;
}

// Bands between consecutive sections, then the two end caps of the duct.
void build_duct_elements(MandrelState& m, const DuctShape& duct, int& band) {
  const int p = duct.points;
  auto point = [&](int s, int k) { return duct.first_node + (s - 1) * p + (k - 1) % p + 1; };
  auto centre = [&](int s) { return duct.first_node + duct.sections * p + s; };
  auto element = [&](std::array<int, 4> nodes, int property) {
    if (m.element_count >= kMaxElements) return;
    m.element_nodes[static_cast<std::size_t>(m.element_count)] = nodes;
    m.element_property[static_cast<std::size_t>(m.element_count)] = property;
    ++m.element_count;
  };
  for (int s = 1; s < duct.sections; ++s) {
    ++band;
    for (int k = 1; k <= p; ++k)
      element({point(s, k), point(s + 1, k), point(s + 1, k + 1), point(s, k + 1)}, band);
    m.MAN[static_cast<std::size_t>(band - 1)].x = static_cast<float>(centre(s));
    m.MAN[static_cast<std::size_t>(band - 1)].r = static_cast<float>(centre(s + 1));
    m.beam_count = band;
  }
  for (int k = 1; k <= p; ++k) element({centre(1), point(1, k), point(1, k + 1), 0}, -1);
  const int last = duct.sections;
  for (int k = 1; k <= p; ++k) element({centre(last), point(last, k + 1), point(last, k), 0}, -1);
}

bool read_sections(Session& session, RecordReader& channel) {
  MandrelState& m = session.mandrel;
  ListReader list(channel);
  std::string_view header;
  if (list.read_record(header) != kReadOk) return false;
  int status = 0;
  read_pay_vars(session, channel, status);
  if (status > 0) return false;
  int ducts = 0;
  if (list.read({ducts}) != kReadOk) return false;
  if (ducts != 1 && ducts != 2) {
    console_write_msg(session, 243);  // "Invalid number of mandrel ducts in data file"
    return false;
  }
  m.duct_count = ducts;

  std::array<DuctShape, 2> shape{};
  int nodes = 0;
  int bands = 0;
  bool off_axis = false;
  for (int d = 0; d < ducts; ++d) {
    DuctShape& duct = shape[static_cast<std::size_t>(d)];
    if (list.read({duct.sections}) != kReadOk || list.read({duct.points}) != kReadOk) return false;
    m.sections_per_duct[static_cast<std::size_t>(d)] = duct.sections;
    m.points_per_section[static_cast<std::size_t>(d)] = duct.points;
    if (duct.sections < 1 || duct.points < kMinSectionPoints || duct.points > kMaxSectionPoints)
      return false;
    bands += duct.sections - 1;
    if (bands > kMaxSegments) {
      warning_box_by_number(session, 119);  // "Too many spine segments"
      return false;
    }
    duct.first_node = nodes;
    if (!read_duct(session, list, duct, off_axis)) return false;
    nodes += duct.sections * (duct.points + 1);
  }
  m.NOPNT = m.IPTOT = m.node_max = nodes;
  if (off_axis) show_error_text(session, "WARNING: Check x axis as it is outside section");

  m.element_count = 0;
  int band = 0;
  long long wanted = 0;
  for (int d = 0; d < ducts; ++d) {
    const DuctShape& duct = shape[static_cast<std::size_t>(d)];
    wanted += static_cast<long long>(duct.sections + 1) * duct.points;
    build_duct_elements(m, duct, band);
  }
  // The mesh is cut at the table's end; the read stands, but the user is told.
  if (wanted > kMaxElements) console_write_msg(session, 72);  // "Too many elements"
  return true;
}

}  // namespace

void read_section_body(Session& session, RecordReader& channel, int& status) {
  MandrelState& m = session.mandrel;
  m.mesh_mandrel = 1;
  status = -1;
  m.sections_per_duct[0] = 0;
  m.points_per_section[0] = 0;
  console_write_msg(session, 242);  // "Reading wyndra cross sections format data"
  if (!read_sections(session, channel)) {
    warning_box_by_number(session, 123);  // "Error processing mandrel data"
    return;
  }
  status = 0;
}

}  // namespace wyndra
