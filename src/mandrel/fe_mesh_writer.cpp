/*
 * Saves the mesh in session.mandrel as FETXT text in the order read_fe_mesh takes it: title,
 * header variables, counts with the orientation flag, nodes, elements, beams. The counts come
 * before the data, so empty elements, node numbers and beams are settled before the first record.
 * Records gather in a FileSave, and its commit decides the result.
 */
#include "mandrel/fe_mesh_writer.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "base/edit_format.h"
#include "base/file_save.h"
#include "base/rounding.h"
#include "base/session.h"
#include "base/warnings.h"
#include "mandrel/mandrel_output.h"
#include "mandrel/point_database.h"

namespace wyndra {
namespace {

// The node numbers to write: every stored node of a mesh numbered with gaps,
// else 1..IPTOT.
std::vector<int> nodes_to_write(const MandrelState& m) {
  std::vector<int> nodes;
  // Nodes 1, 2 and 5 give node_max 5 against IPTOT 3: counting up to IPTOT would miss node 5 and
  // ask for a node 3 that is not there.
  const bool gaps = m.mesh_mandrel == 1 && m.node_max > m.IPTOT &&
                    (m.node_max <= m.node_capacity || !m.node_slots.empty());
  if (gaps) {
    nodes = stored_mesh_node_numbers(m);
  } else {
    for (int n = 1; n <= m.IPTOT; ++n) nodes.push_back(n);
  }
  return nodes;
}

// I6 has six characters including the sign, so -99999 still fits while -100000 does not.
bool fits_six(const std::array<int, 5>& values) {
  for (const int v : values)
    if (v < -99999 || v > 999999) return false;
  return true;
}

}  // namespace

bool write_fe_mandrel(Session& session) {
  FileSave out(session);
  std::string name;
  if (!open_mandrel_output(session, true, 0, out, name)) return false;
  MandrelState& m = session.mandrel;

  const EditFormat counts = *EditFormat::compile("(I0,1X,I0,1X,F0.1)");
  const EditFormat node_record = *EditFormat::compile("(I0,4(1X,ES24.16E3))");
  const EditFormat element_record = *EditFormat::compile("(10(1X,I6))");
  // Numbers too wide for I6 keep their digits rather than turn to asterisks.
  const EditFormat wide_element_record = *EditFormat::compile("(10(1X,I0))");

  // Elements with four zeros are skipped below, so they must leave the count too, as the reader
  // takes exactly that many lines: 10 elements, one empty, and 3 beams make 12.
  int empty = 0;
  for (int e = 0; e < m.element_count; ++e)
    if (m.element_nodes[static_cast<std::size_t>(e)] == std::array<int, 4>{}) ++empty;
  const std::vector<int> nodes = nodes_to_write(m);
  const int beams = std::min(m.beam_count, kMaxSegments);

  out.write_record(" FETXT");
  for (int i = 0; i < session.program.reapay_count; ++i) {
    const std::string& entry = session.program.reapay_vars[static_cast<std::size_t>(i)];
    out.write_record(entry.empty() ? std::string(" ") : entry);
  }
  counts(out.buffer(), static_cast<int>(nodes.size()), m.element_count - empty + beams, -1.0);
  out.end_record();

  for (const int n : nodes) {
    Vec3 xyz{};
    double value = 0;
    dNODPT(session, n, xyz, value);
    node_record(out.buffer(), n, xyz[0], xyz[1], xyz[2], value);
    out.end_record();
  }
  auto write_line = [&](const std::array<int, 5>& v) {
    (fits_six(v) ? element_record : wide_element_record)(out.buffer(), v[0], v[1], v[2], v[3],
                                                         v[4]);
    out.end_record();
  };
  for (int e = 0; e < m.element_count; ++e) {
    const auto [a, b, c, d] = m.element_nodes[static_cast<std::size_t>(e)];
    if (a == 0 && b == 0 && c == 0 && d == 0) continue;
    int& property = m.element_property[static_cast<std::size_t>(e)];
    // The reader's check takes both -1 and 0 as beam 1. This is a reference, so the session's
    // table changes along with the file.
    if (property == -1) property = 0;
    // Read back under the flag -1.0 a triangle's second and third nodes trade
    // places; write them traded so that the mesh comes back as it was.
    if (d == 0)
      write_line({property, a, c, b, 0});
    else
      write_line({property, a, b, c, d});
  }
  // Two nodes and two zeros mark a line as a beam for the reader. A row without nodes still gets
  // its line, which keeps the count right, and is passed over when read.
  for (int b = 1; b <= beams; ++b) {
    const ProfileRow& beam = m.MAN[static_cast<std::size_t>(b - 1)];
    write_line({b, nint(beam.x), nint(beam.r), 0, 0});
  }
  if (out.commit()) return true;
  file_warning_box(session, kMsgMandrelWriteError, name);
  return false;
}

}  // namespace wyndra
