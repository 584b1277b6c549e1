#include <climits>
#include <fstream>
#include <iterator>
#include <string>

#include "base/catalogue.h"
#include "base/folder_paths.h"
#include "base/header_variables.h"
#include "base/higher_layers.h"
#include "base/select_file.h"
#include "base/session.h"
#include "base/text_output.h"
#include "base/value_dialog.h"
#include "mandrel/fe_mesh_writer.h"
#include "mandrel/mandrel_commands.h"
#include "mandrel/node_merge.h"
#include "mandrel/point_database.h"
#include "mandrel/stl_reader.h"
#include "platform/text_encoding.h"

namespace wyndra {
namespace {

constexpr int kStlFileKind = 37;
constexpr int kNameCapacity = 80;
constexpr double kInch = 25.4;

std::string trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(std::string_view(" \0", 2));
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(std::string_view(" \0", 2)) - first + 1);
}

bool read_whole_file(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

void report_open_failure(Session& session, const std::string& path) {
  text_window_write(session, platform::utf8_to_latin1(get_message_utf8(session, 257)) + path);
}

// The object scale and the mandrel datum, each offered as it stands; a
// cancelled prompt keeps its value.
double ask_scale_and_datum(Session& session) {
  double scale = session.program.inch_units ? 1.0 / kInch : 1.0;
  int status = 0;
  ask_value(session, 0, 777, 0, 1, scale, status, 0);  // "Enter Object Scale multiplier"
  ask_value(session, 0, 126, 0, 1, session.mandrel.XDAT, status,
            26);  // "Enter mandrel datum (Xdat)"
  return scale;
}

// The facets of the file with what the reading said; false when there are none.
bool read_facets(Session& session, const std::string& bytes, const std::string& name,
                 long long limit, StlFacets& facets) {
  const double scale = ask_scale_and_datum(session);
  const StlRead read = read_stl(bytes, scale, session.mandrel.XDAT, limit, facets);
  if (read.form == StlForm::ascii) text_window_write(session, "ASCII (text) STL file");
  if (read.form == StlForm::binary) text_window_write(session, "BINARY (text) STL file");
  for (int i = 0; i < read.growths; ++i)
    console_write_msg(session, 699);  // "increasing memory allocation"
  // An ASCII file says where it dropped the first of each, so that it can
  // be mended.
  const auto at = [](long line) {
    return line > 0 ? " (the first at line " + std::to_string(line) + ")" : std::string();
  };
  if (read.dropped > 0)
    text_window_write(session, fill_xxx_int("Facets dropped, coordinates not numbers: xxxxxxxxxx",
                                            "(I10)", read.dropped) +
                                   at(read.first_dropped_line));
  if (read.incomplete > 0)
    text_window_write(session, fill_xxx_int("Facets dropped, lines missing: xxxxxxxxxx", "(I10)",
                                            read.incomplete) +
                                   at(read.first_incomplete_line));
  if (read.refusal == StlRefusal::too_many) {
    text_window_write(session, fill_xxx_int("STL file refused: more facets than a mandrel's xxxxx",
                                            "(I5)", kMaxElements));
    return false;
  }
  if (read.refusal == StlRefusal::count_too_large) {
    text_window_write(session, "STL file refused: it holds fewer facets than its count: " + name);
    return false;
  }
  if (facets.count() < 1) {
    text_window_write(session, "No facet read from STL file " + name);
    return false;
  }
  return true;
}

// The facets as the current mesh mandrel: one triangle each, coincident
// vertices merged into shared nodes.
void build_mesh_mandrel(Session& session, const StlFacets& facets) {
  MandrelState& m = session.mandrel;
  m.mesh_mandrel = 1;
  m.spine_mandrel = 0;
  m.pay_transform_on = 0;  // the transform of an earlier mesh is not this one's
  reset_mesh_nodes(m);
  const int n = facets.count();
  for (int i = 0; i < n; ++i) {
    const int k = 3 * i;
    m.element_nodes[static_cast<std::size_t>(i)] = {k + 1, k + 2, k + 3, 0};
    for (int v = 0; v < 3; ++v) {
      const std::size_t at = static_cast<std::size_t>(9 * i + 3 * v);
      add_mesh_node(session, k + v + 1,
                    {facets.vertices[at], facets.vertices[at + 1], facets.vertices[at + 2]}, 0.0);
    }
  }
  m.IPTOT = 3 * n;
  m.element_count = n;
  mesh_merge_duplicate_nodes(session);
  // A mesh counts its nodes in NOPNT as well: the outline drawing fits the
  // view to them, and draws nothing while it is 0 (a fresh start).
  m.NOPNT = m.IPTOT;
  std::fill(m.element_property.begin(), m.element_property.end(), 1);
  m.beam_count = 0;
  session.program.reapay_count = 0;
  session.program.reapay_vars.fill({});
  store_header_line(session, "$IFTYPE=22", 1);
  session.mandrel.outline_draw_state = {};
}

// part.stl and part.old.stl both give part.mnd.
std::string mandrel_name_of(const std::string& stl_name) {
  const std::size_t dot = stl_name.find('.');
  return dot == std::string::npos ? stl_name : stl_name.substr(0, dot + 1) + "mnd";
}

bool import_mandrel(Session& session, int& status) {
  std::string name;
  int length = 0;
  select_file(session, kStlFileKind, 1, name, kNameCapacity, length, ".STL", 0, status);
  if (status != 0) {
    status = -1;
    return false;
  }
  name = trimmed(name);
  const std::string path = find_file_ignoring_case("", name).value_or(name);
  std::string bytes;
  if (!read_whole_file(path, bytes)) {
    report_open_failure(session, path);
    return false;
  }
  StlFacets facets;
  if (!read_facets(session, bytes, name, kMaxElements, facets)) return false;
  build_mesh_mandrel(session, facets);
  session.mandrel.mandrel_file_name = mandrel_name_of(name);
  write_fe_mandrel(session);
  return true;
}

void load_static_scene(Session& session) {
  const std::string name = trimmed(session.mandrel.scene_stl_file);
  if (name.empty()) {
    console_write_msg(session, 718);  // "value not set for $VISU-STATIC-SCENE-STL-FILE="
    return;
  }
  if (!is_bare_name(name)) {
    text_window_write(session, "Static scene STL file name is not a bare name: " + name);
    return;
  }
  const std::string path = find_file_ignoring_case(session.program.program_folder, name)
                               .value_or(program_file_path(session, name));
  std::string bytes;
  if (!read_whole_file(path, bytes)) {
    report_open_failure(session, path);
    return;
  }
  StlFacets facets;
  if (!read_facets(session, bytes, name, LLONG_MAX, facets)) return;
  static_scene_display_list(session, facets.normals, facets.vertices);
  session.mandrel.scene_triangles = std::move(facets.vertices);
}

}  // namespace

bool stl_import(Session& session, int flag, int& status) {
  status = 0;
  if (flag != 0) return import_mandrel(session, status);
  load_static_scene(session);
  return false;
}

}  // namespace wyndra
