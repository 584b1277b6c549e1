/*
 * Builds the payout head as a table of cylinders and compiles it into two display lists, one per
 * turn group. payout_head_lists is the entry: when the table is empty or reload is 0 it calls
 * load_head, which goes through read_payout_head_file or straight to default_payout_head.
 * Cylinders, scale and multiplier live in the session's PayoutHeadState; the cylinders stay in the
 * file's units, and head_list applies the scale while compiling. A table that is still filled is
 * reused by later calls without reading a file.
 */
#include "graphics/gl/payout_head.h"

#include <GL/gl.h>

#include <array>
#include <cctype>
#include <fstream>
#include <iterator>

#include "base/folder_paths.h"
#include "base/free_form.h"
#include "base/rounding.h"
#include "base/select_file.h"
#include "base/session.h"
#include "base/text_output.h"
#include "base/value_dialog.h"
#include "graphics/gl/display_list_registry.h"
#include "graphics/gl/gl_window.h"
#include "graphics/gl/scene_lists.h"

namespace wyndra {
namespace {

// Cuts the number too: after a 17-character key such as "$PAYHEAD-DEF-P1X=" 23 characters remain
// for it.
constexpr std::size_t kHeadLineLength = 40;
constexpr int kHeadFileKind = 39;
constexpr int kNameCapacity = 80;
constexpr double kInch = 25.4;
constexpr std::string_view kDefaultMessage = "Using internal default payout head definition";

bool starts_with(std::string_view line, std::string_view key) {
  return line.substr(0, key.size()) == key;
}

// Reads one real from the text after the key; false when it cannot be read.
bool read_number(std::string_view rest, double& value) {
  // Parsed into a local, so a failed read leaves the caller's value as it was.
  double v = 0;
  if (parse_free_form(rest, v) != ReadStatus::ok) return false;
  value = v;
  return true;
}

// CUSTOM keys: radius, the six end coordinates and the turn group.
constexpr std::array<std::string_view, 8> kCustomKeys = {
    "$PAYHEAD-DEF-R1=",  "$PAYHEAD-DEF-P1X=", "$PAYHEAD-DEF-P1Y=", "$PAYHEAD-DEF-P1Z=",
    "$PAYHEAD-DEF-P2X=", "$PAYHEAD-DEF-P2Y=", "$PAYHEAD-DEF-P2Z=", "$PAYHEAD-DEF-TRN="};

// The indices follow the order of kCustomKeys; change both together.
HeadCylinder cylinder_of(const std::array<double, 8>& v) {
  HeadCylinder c;
  c.radius = v[0];
  c.end1 = {v[1], v[2], v[3]};
  c.end2 = {v[4], v[5], v[6]};
  c.turn_group = nint(v[7]);
  return c;
}

bool read_file(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// The name after "/head" on the command line; empty when there is none.
std::string head_switch_name(const Session& session) {
  const auto& args = session.program.arguments;
  // Stops one short of the end, so a "/head" given last, with no name after it, counts as absent.
  for (std::size_t i = 1; i + 1 < args.size(); ++i)
    if (args[i] == "/head") return args[i + 1];
  return {};
}

void load_head(Session& session, std::optional<int> reload) {
  PayoutHeadState& head = session.graphics.gl3d.head;
  int status = 0;
  if (reload && *reload == 0) {
    head.cylinders.clear();
    std::string name;
    int length = 0;
    select_file(session, kHeadFileKind, 1, name, kNameCapacity, length, ".txt", 0, status);
    if (status != 0) {
      default_payout_head(session, nullptr, status);
      return;
    }
    // Preset for the prompt: 1 / 25.4, about 0.0394, turns a head given in millimetres into
    // inches.
    head.scale_multiplier = session.program.inch_units ? 1.0 / kInch : 1.0;
    int asked = 0;
    ask_value(session, 0, 777, 0, 1, head.scale_multiplier, asked,
              0);  // "Enter Object Scale multiplier"
    read_payout_head_file(session, name);
  } else {
    const std::string name = head_switch_name(session);
    if (name.empty())
      default_payout_head(session, nullptr, status);
    else
      read_payout_head_file(session, name);
  }
  // Comes after the load because both readers overwrite head.scale. A file scale of 2 with a
  // multiplier of 0.5 ends as 1.
  if (!head.cylinders.empty()) head.scale *= head.scale_multiplier;
}

void head_list(Session& session, std::string_view name, const GlColour& colour, int group) {
  const PayoutHeadState& head = session.graphics.gl3d.head;
  const double s = head.scale;
  const unsigned list = named_display_list(session, name, colour, 1, 'I', 0);
  glNewList(list, GL_COMPILE);
  if (GLUquadric* quadric = gluNewQuadric()) {
    for (const HeadCylinder& c : head.cylinders) {
      // A group without cylinders still gets its list, an empty one.
      if (c.turn_group != group) continue;
      gl_cylinder(quadric, s * c.radius, s * c.radius,
                  {s * c.end1[0], s * c.end1[1], s * c.end1[2]},
                  {s * c.end2[0], s * c.end2[1], s * c.end2[2]});
    }
    gluDeleteQuadric(quadric);
  }
  glEndList();
}

}  // namespace

void read_payout_head_file(Session& session, const std::string& name) {
  PayoutHeadState& head = session.graphics.gl3d.head;
  int status = 0;
  // Checked before the path is built, so a refused name opens no file; names from the chooser pass
  // through here as well.
  if (!is_bare_name(name)) {
    text_window_write(session, "Payout head file name is not a bare name: " + name);
    default_payout_head(session, nullptr, status);
    return;
  }
  const std::string path = program_file_path(session, name);
  text_window_write(session, path);
  std::string text;
  if (!read_file(path, text)) {
    text_window_write(session, "failed to open");
    default_payout_head(session, nullptr, status);
    return;
  }
  const std::vector<std::string> lines = head_file_lines(text);
  head.cylinders.clear();
  // A CUSTOM file without one complete cylinder falls through to the STANDARD reading of the same
  // lines, which gives the built-in head unless a later TYPE line says STANDARD.
  if (is_custom_head(lines) && read_custom_head(session, lines, head)) return;
  default_payout_head(session, &lines, status);
}

// The roller lies along z and the fork arms run along y. With the built-in values half is 50 and
// arm is 42, so an arm of radius 8 ends flush with the roller at z = 50; the plate spans y 350 to
// 386, and the last cylinder stands at x = 76 from y 350 back to 315.
std::vector<HeadCylinder> standard_head_cylinders(const StandardHead& h) {
  const double half = h.w / 2;
  const double arm = half - h.r2;
  auto cylinder = [](double radius, Vec3 a, Vec3 b) {
    HeadCylinder c;
    c.radius = radius;
    c.end1 = a;
    c.end2 = b;
    return c;
  };
  return {
      cylinder(h.r1, {0, h.r1, -half}, {0, h.r1, half}),
      cylinder(h.r2, {0, h.r1, arm}, {0, h.l, arm}),
      cylinder(h.r2, {0, h.r1, -arm}, {0, h.l, -arm}),
      cylinder(h.r3, {0, h.l, 0}, {0, h.l + h.t, 0}),
      cylinder(h.r1, {h.r3 - 24, h.l, 0}, {h.r3 - 24, 0.9 * h.l, 0}),
  };
}

std::vector<std::string> head_file_lines(std::string_view text) {
  std::vector<std::string> lines;
  TextLines source(text);
  while (const auto line = source.next_line())
    lines.emplace_back(line->substr(0, std::min(line->size(), kHeadLineLength)));
  return lines;
}

// Compares capitals exactly and allows no blank after the equals sign; text after CUSTOM is
// ignored.
bool is_custom_head(const std::vector<std::string>& lines) {
  for (const std::string& line : lines)
    if (starts_with(line, "$PAYHEAD-DEF-TYPE=CUSTOM")) return true;
  return false;
}

// Collects one block of keys at a time; a START line or the end of the lines closes the block.
// Lines that do not begin with '$' are skipped.
bool read_custom_head(Session& session, const std::vector<std::string>& lines,
                      PayoutHeadState& head) {
  head.cylinders.clear();
  head.cylinders.reserve(20);
  std::array<double, 8> values{};
  std::array<bool, 8> given{};
  double scale = 0;
  // Stores the block only when all eight keys were read, so the first START line, with nothing
  // before it, adds no cylinder.
  auto store_complete = [&] {
    for (bool g : given)
      if (!g) return;
    head.cylinders.push_back(cylinder_of(values));
  };
  for (const std::string& line : lines) {
    if (line.empty() || line[0] != '$') continue;
    if (starts_with(line, "$PAYHEAD-DEF-START=")) {
      store_complete();
      // Only the flags are cleared. The old numbers stay in values, but a block that misses a key
      // is dropped rather than completed with them.
      given.fill(false);
      continue;
    }
    if (starts_with(line, "$PAYHEAD-DEF-SCALE=")) {
      // The scale belongs to no block: the last readable one holds for the whole head.
      if (!read_number(std::string_view(line).substr(19), scale))
        text_window_write(session, "Head read error");
      continue;
    }
    for (std::size_t k = 0; k < kCustomKeys.size(); ++k) {
      if (!starts_with(line, kCustomKeys[k])) continue;
      if (read_number(std::string_view(line).substr(kCustomKeys[k].size()), values[k]))
        given[k] = true;
      else
        text_window_write(session, "Head read error");
      break;
    }
  }
  // No START line follows the last block, so it is stored here.
  store_complete();
  // Zero stands for no scale given.
  head.scale = scale == 0 ? 1.0 : scale;
  return !head.cylinders.empty();
}

void default_payout_head(Session& session, const std::vector<std::string>* lines, int& status) {
  PayoutHeadState& head = session.graphics.gl3d.head;
  StandardHead values;
  bool valid = false;
  if (lines) {
    struct Key {
      std::string_view key;
      double* value;
    } keys[] = {{"$PAYHEAD-DEF-W=", &values.w},        {"$PAYHEAD-DEF-R1=", &values.r1},
                {"$PAYHEAD-DEF-L=", &values.l},        {"$PAYHEAD-DEF-R2=", &values.r2},
                {"$PAYHEAD-DEF-T=", &values.t},        {"$PAYHEAD-DEF-R3=", &values.r3},
                {"$PAYHEAD-DEF-SCALE=", &values.scale}};
    std::array<bool, 7> given{};
    bool standard = false;
    for (const std::string& line : *lines) {
      if (line.empty() || line[0] != '$') continue;
      const std::size_t equals = line.find('=');
      if (equals == std::string::npos) continue;
      std::string rest = line.substr(equals + 1);
      // Only the value is raised to capitals, so "standard" is accepted while the keys must match
      // as written.
      for (char& c : rest) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (starts_with(line, "$PAYHEAD-DEF-TYPE=")) {
        std::string_view type = rest;
        while (!type.empty() && type.front() == ' ') type.remove_prefix(1);
        while (!type.empty() && (type.back() == ' ' || type.back() == '\r')) type.remove_suffix(1);
        standard = type == "STANDARD";
        continue;
      }
      for (std::size_t k = 0; k < std::size(keys); ++k) {
        if (!starts_with(line, keys[k].key)) continue;
        double v = 0;
        if (read_number(rest, v)) {
          *keys[k].value = v;
          // The last line of a key decides: a later zero, negative or unreadable number withdraws
          // an earlier good one.
          given[k] = v > 0;
        } else {
          given[k] = false;
        }
        break;
      }
    }
    valid = standard;
    for (bool g : given) valid = valid && g;
    // One missing value discards them all, so file and built-in values never mix: a file with
    // W=120 but no T is drawn with W 100.
    if (!valid) values = StandardHead{};
  }
  if (!valid) text_window_write(session, kDefaultMessage);
  status = valid ? 0 : -1;
  head.cylinders = standard_head_cylinders(values);
  head.scale = values.scale;
}

void payout_head_lists(Session& session, std::optional<int> reload) {
  PayoutHeadState& head = session.graphics.gl3d.head;
  // Reset on each call, also when the table is kept; head.scale already contains the multiplier of
  // its load and is not multiplied again.
  head.scale_multiplier = 1.0;
  if (head.cylinders.empty() || (reload && *reload == 0)) load_head(session, reload);
  // The chooser and the prompt may have made another context current.
  if (head.cylinders.empty() || !gl_make_current(session)) return;
  const KeptView kept_view;
  head_list(session, "Payout Head0", {0, 0, 1}, 0);
  head_list(session, "Payout Head1", {0, 0.5f, 1}, 1);
}

}  // namespace wyndra
