#include "mandrel/fe_mesh_reader.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/header_variables.h"
#include "base/log_record.h"
#include "base/placement.h"
#include "base/record_reader.h"
#include "base/rounding.h"
#include "base/session.h"
#include "base/text_output.h"
#include "base/warnings.h"
#include "mandrel/list_reader.h"
#include "mandrel/mandrel_messages.h"
#include "mandrel/point_database.h"

namespace wyndra {
namespace {

// Node numbers beyond this would make the node arrays absurdly large.
constexpr int kMaxNodeNumber = 10'000'000;
constexpr std::size_t kElementLineLength = 80;

struct MeshReader {
  Session& session;
  RecordReader& channel;
  ListReader list{channel};
  bool morva = false;
  double orientation = 0;
  int node_count = 0;
  int element_lines = 0;

  MandrelState& m() { return session.mandrel; }

  // Tells the user where a file broke a rule the format itself does not
  // check; the catalogue warning follows at the end of the read.
  bool refuse_line() {
    report_mandrel_line_error(session, static_cast<int>(channel.record_number()), false);
    return false;
  }

  bool read_header() {
    if (morva) {
      int unused = 0;
      if (list.read({unused}) != kReadOk) return false;
      if (list.read({orientation}) != kReadOk) return false;
      if (list.read({node_count, element_lines}) != kReadOk) return false;
    } else {
      int status = 0;
      read_pay_vars(session, channel, status);
      if (status > 0) return false;
      if (list.read({node_count, element_lines, orientation}) != kReadOk) return false;
    }
    if (node_count < 0 || node_count > kMaxNodeNumber || element_lines < 0) return refuse_line();
    return true;
  }

  void set_pay_transform() {
    int status = 0;
    int wanted = 0;
    get_reapay_var(session, "PAYTRANFORM", status, wanted);
    MandrelState& mandrel = m();
    mandrel.pay_transform_on = (status == 0 && wanted == 1) ? 1 : 0;
    mandrel.pay_transform = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    const int mode = session.program.display_mode;
    if (mandrel.pay_transform_on == 1 && (mode == 4 || mode == 5)) {
      text_window_write(session, "pay_transform SET IN PAYVEW [0 45 0]");
      frm_dca(mandrel.pay_transform, {0.0, 0.7853981633974475, 0.0}, 1);
    }
    const Mat3& t = mandrel.pay_transform;
    mandrel.pay_transform_inverse = {t[0], t[3], t[6], t[1], t[4], t[7], t[2], t[5], t[8]};
  }

  // A FETXT node line: number, x, y, z and, when the line holds it, the
  // node's value. A record spread over lines is read free-form, without value.
  bool read_fetxt_node(int& n, Vec3& xyz, double& value) {
    std::string_view line;
    if (list.read_record(line) != kReadOk) return false;
    auto finite = [&] {
      return std::isfinite(xyz[0]) && std::isfinite(xyz[1]) && std::isfinite(xyz[2]);
    };
    value = 0;
    if (parse_free_form(line, n, xyz[0], xyz[1], xyz[2], value) == ReadStatus::ok) {
      if (!std::isfinite(value)) value = 0;
      return finite();
    }
    value = 0;  // no value on the line: the rest of it is ignored
    if (parse_free_form(line, n, xyz[0], xyz[1], xyz[2]) == ReadStatus::ok) return finite();
    channel.step_back();
    return list.read({n, xyz[0], xyz[1], xyz[2]}) == kReadOk;
  }

  bool read_nodes() {
    for (int i = 0; i < node_count; ++i) {
      int n = 0;
      Vec3 xyz{};
      double value = 0;
      if (morva) {
        if (list.read({n, xyz[0], xyz[1], xyz[2], value}) != kReadOk) return false;
      } else if (!read_fetxt_node(n, xyz, value)) {
        return false;
      }
      if (n < 1 || n > kMaxNodeNumber) return refuse_line();
      if (mesh_node_index(m(), n) >= 0) return refuse_line();    // the same node twice
      if (!add_mesh_node(session, n, xyz, value)) return false;  // the arrays could not grow
    }
    m().NOPNT = node_count;
    m().IPTOT = node_count;
    return true;
  }

  bool known_node(int n) { return mesh_node_index(m(), n) >= 0; }

  bool read_elements() {
    MandrelState& mandrel = m();
    for (int i = 0; i < element_lines; ++i) {
      std::string_view line;
      if (list.read_record(line) != kReadOk) return false;
      std::array<int, 5> numbers{};
      if (!parse_element_line(line.substr(0, kElementLineLength), numbers)) return false;
      const int property = numbers[0];
      // The node numbers given, in order: a zero between them only leaves a gap.
      std::array<int, 4> nodes{};
      int given = 0;
      for (int k = 1; k <= 4; ++k)
        if (numbers[static_cast<std::size_t>(k)] != 0)
          nodes[static_cast<std::size_t>(given++)] = numbers[static_cast<std::size_t>(k)];
      for (int k = 0; k < given; ++k)
        if (!known_node(nodes[static_cast<std::size_t>(k)])) return refuse_line();

      if (given == 0) continue;  // a property without nodes makes no element
      if (given == 1) {
        warning_box_by_number(session, 121);  // "Invalid element, less 2 nodes"
        return false;
      }
      if (given == 2) {
        if (property > kMaxSegments) {
          warning_box_by_number(session, 119);  // "Too many spine segments"
          return false;
        }
        if (property < 1) return refuse_line();
        mandrel.MAN[static_cast<std::size_t>(property - 1)].x = static_cast<float>(nodes[0]);
        mandrel.MAN[static_cast<std::size_t>(property - 1)].r = static_cast<float>(nodes[1]);
        if (property > mandrel.beam_count) mandrel.beam_count = property;
        continue;
      }
      if (mandrel.element_count >= kMaxElements) {
        warning_box_by_number(session, 72);  // "Too many elements"
        return false;
      }
      const auto [a, b, c, d] = nodes;
      std::array<int, 4> stored{};
      if (given == 4)
        stored = orientation >= 0 ? std::array<int, 4>{a, b, d, c} : std::array<int, 4>{a, b, c, d};
      else
        stored = orientation >= 0 ? std::array<int, 4>{a, b, c, 0} : std::array<int, 4>{a, c, b, 0};
      mandrel.element_nodes[static_cast<std::size_t>(mandrel.element_count)] = stored;
      mandrel.element_property[static_cast<std::size_t>(mandrel.element_count)] = property;
      ++mandrel.element_count;
    }
    return true;
  }

  // Every element's property must name a beam with both its nodes.
  bool check_properties() {
    MandrelState& mandrel = m();
    if (mandrel.beam_count == 0 || mandrel.element_count == 0) return true;
    bool valid = true;
    for (int e = 1; e <= mandrel.element_count; ++e) {
      const long long property = mandrel.element_property[static_cast<std::size_t>(e - 1)];
      const long long q = property == 0 ? 1 : std::llabs(property);
      if (q > mandrel.beam_count) {
        log_record(session, "INVALID PROPERY FOR ELEMENT", {e});
        log_record(session, "PROPERTY", {property});
        log_record(session, "MAXIUMUM PROPERTY NUMBER READ", {mandrel.beam_count});
        valid = false;
        continue;
      }
      const ProfileRow& beam = mandrel.MAN[static_cast<std::size_t>(q - 1)];
      if (nint(beam.x) == 0 || nint(beam.r) == 0) {
        log_record(session, "INVALID PROPERY FOR ELEMENT", {e});
        log_record(session, "PROPERTY/BEAM ID", {property});
        log_record(session, "NODES NOT DEFINED FOR THIS BEAM");
        valid = false;
      }
    }
    return valid;
  }

  bool run() {
    if (!read_header()) return false;
    set_pay_transform();
    return read_nodes() && read_elements() && check_properties();
  }
};

// The first position from pos on (before end) that holds no space. The
// columns of an element line are mostly spaces: eight are looked at at once.
std::size_t skip_spaces(std::string_view line, std::size_t pos, std::size_t end) {
  if constexpr (std::endian::native == std::endian::little) {
    while (pos + 8 <= end) {
      std::uint64_t eight = 0;
      std::memcpy(&eight, line.data() + pos, 8);
      const std::uint64_t other = eight ^ 0x2020202020202020;
      if (other != 0) return pos + static_cast<std::size_t>(std::countr_zero(other) / 8);
      pos += 8;
    }
  }
  while (pos < end && line[pos] == ' ') ++pos;
  return pos;
}

}  // namespace

bool parse_element_line(std::string_view line, std::array<int, 5>& numbers) {
  numbers = {};
  std::size_t end = line.size();
  while (end > 0 && line[end - 1] == ' ') --end;
  if (end == 0) return false;
  int found = 0;
  std::size_t pos = 0;
  while (pos < end && found < 5) {
    const char c = line[pos];
    if (c == ' ' || c == ',') {
      ++pos;
      pos = skip_spaces(line, pos, end);
      continue;
    }
    long long value = 0;
    bool negative = false;
    if (c == '+' || c == '-') {
      negative = c == '-';
      ++pos;
    }
    const std::size_t digits = pos;
    while (pos < end && line[pos] >= '0' && line[pos] <= '9') {
      value = value * 10 + (line[pos] - '0');
      if (value > 2147483647LL) return false;
      ++pos;
    }
    if (pos == digits) return false;  // a sign alone, or any other character
    if (pos < end && line[pos] != ' ' && line[pos] != ',') return false;  // e.g. "12-" or "1.5"
    numbers[static_cast<std::size_t>(found++)] = static_cast<int>(negative ? -value : value);
  }
  return true;
}

void read_fe_mesh(Session& session, RecordReader& channel, int& status) {
  MandrelState& mandrel = session.mandrel;
  status = 0;
  mandrel.mesh_mandrel = 0;
  mandrel.beam_count = 0;
  mandrel.NOPNT = 0;
  mandrel.IPTOT = 0;
  mandrel.element_count = 0;
  reset_mesh_nodes(mandrel);
  // Beams fill the segment table by number: no row may keep an old mandrel's.
  mandrel.MAN.fill(ProfileRow{});

  std::string_view first;
  if (channel.read_record(first) != ReadStatus::ok) first = {};
  first = first.substr(0, kElementLineLength);
  while (!first.empty() && first.front() == ' ') first.remove_prefix(1);
  const bool morva = first.starts_with("MORVA");
  if (!morva && !first.starts_with("FETXT")) {
    status = -1;
    warning_box_by_number(session, 124);  // "Invalid MORVA data format"
    return;
  }
  mandrel.mesh_mandrel = 1;
  mandrel.duct_count = 1;
  mandrel.sections_per_duct[0] = 0;
  mandrel.points_per_section[0] = 0;
  console_write_msg(session, morva ? 244 : 245);

  MeshReader reader{session, channel};
  reader.morva = morva;
  if (!reader.run()) {
    status = -1;
    warning_box_by_number(session, 125);  // "Error reading MORVA File"
  }
}

}  // namespace wyndra
