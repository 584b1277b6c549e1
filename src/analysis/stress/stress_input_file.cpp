/*
 * Saves and loads the stress calculator's inputs as a small text file: a keyword record, a
 * material name, then four groups of numbers for elasticity and density, strengths, geometry, and
 * loads with the open-ended flag. Writer and reader depend on the same order of values. Both a
 * successful save and a successful open finish by rebuilding the user composite and the stress
 * form, which is how the values reach the next showing of the dialog. A failure shows a warning
 * and leaves both as they were.
 */
#include "analysis/stress/stress_input_file.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "analysis/material_table.h"
#include "analysis/material_text.h"
#include "analysis/stress/stress_dialog.h"
#include "base/edit_format.h"
#include "base/file_save.h"
#include "base/folder_paths.h"
#include "base/free_form.h"
#include "base/record_reader.h"
#include "base/select_file.h"
#include "base/session.h"
#include "base/text_editor.h"
#include "base/warnings.h"
#include "mandrel/list_reader.h"

namespace wyndra {
namespace {

constexpr int kKindStressInput = 33;
constexpr int kNameCapacity = 80;
constexpr std::string_view kKeyword = "wyndra_stress_input";
constexpr std::size_t kWordLength = 80;
constexpr std::size_t kNameLine = 132;
constexpr int kMsgReadError = 259;   // "Error reading file >"
constexpr int kMsgWriteError = 867;  // "Error writing file >"

// The values of a stress input file.
struct StressInput {
  std::string name;
  UdMaterial material;
  StressLoads loads;
};

std::string numbers(std::initializer_list<double> values) {
  std::string line;
  // The added blank keeps neighbours apart: a negative value such as -1.00000000E-03 fills all 15
  // characters, and without the blank it would run into the number before it. A value that cannot
  // be formatted is written as 0, so the count of numbers in the record stays right.
  for (double v : values) line += " " + format_real("(ES15.8)", v).value_or("0");
  return line;
}

std::optional<StressInput> read_file(const std::string& path) {
  RecordReader in;
  if (!in.open(path)) return std::nullopt;
  std::string_view record;
  std::string word;
  if (in.read_record(record) != ReadStatus::ok ||
      parse_free_form(record.substr(0, kWordLength), word) != ReadStatus::ok ||
      word.substr(0, kKeyword.size()) != kKeyword)
    return std::nullopt;
  if (in.read_record(record) != ReadStatus::ok) return std::nullopt;
  StressInput v;
  // The name is taken as raw text, not as a free-form word, so blanks inside it are kept.
  v.name = std::string(record.substr(0, kNameLine));
  RecordLines lines(in);
  FreeFormReader reader(lines);
  UdMaterial& m = v.material;
  StressLoads& g = v.loads;
  auto& loads = g.loads;
  // The groups must be read in the order save_stress_input writes them: density stands before g12,
  // and length before thickness.
  if (reader.read(m.e1, m.e2, m.nu12, m.fibre_volume_fraction, m.density, m.g12) !=
          ReadStatus::ok ||
      reader.read(m.xt, m.xc, m.yt, m.yc, m.s, m.f12_star) != ReadStatus::ok ||
      reader.read(g.inside_diameter, g.length, g.thickness, g.wind_angle, g.tip_diameter) !=
          ReadStatus::ok ||
      reader.read(loads[0], loads[1], loads[2], loads[3], loads[4], loads[5], loads[6],
                  g.open_ended) != ReadStatus::ok)
    return std::nullopt;
  const double values[] = {m.e1,
                           m.e2,
                           m.nu12,
                           m.fibre_volume_fraction,
                           m.density,
                           m.g12,
                           m.xt,
                           m.xc,
                           m.yt,
                           m.yc,
                           m.s,
                           m.f12_star,
                           g.inside_diameter,
                           g.length,
                           g.thickness,
                           g.wind_angle,
                           g.tip_diameter,
                           loads[0],
                           loads[1],
                           loads[2],
                           loads[3],
                           loads[4],
                           loads[5],
                           loads[6]};
  // One infinite or NaN value refuses the whole file, so none of these numbers can reach the form
  // or a calculation from here.
  for (double value : values)
    if (!std::isfinite(value)) return std::nullopt;
  return v;
}

std::string written(std::string_view format, double value) {
  return format_real(format, value).value_or("");
}

}  // namespace

// Replaces the user entry and the form's texts with the given values. If the user entry has no
// record, only the form is filled.
void rebuild_user_composite(Session& session, const std::string& name, const UdMaterial& m,
                            const StressLoads& g) {
  MaterialDatabase& db = session.analysis.materials;
  const int user = user_composite_index(session);
  clear_material_record(db, user);
  if (MaterialRecord* r = db.record(user)) {
    // The dialog lists only records of this kind and class, so without these two lines the rebuilt
    // entry would be missing from the list.
    r->kind = kComposite;
    r->material_class = 1;
    r->set_name(name);
    r->set_column('A', "Compos");
    r->set_column('B', "UD_mate");
    r->set_column('C', std::string_view(name).substr(0, kMaterialColumnLength));
    const std::pair<char, double> wide[] = {{'D', m.e1}, {'E', m.e2}, {'G', m.g12}, {'J', m.xt},
                                            {'K', m.xc}, {'L', m.yt}, {'M', m.yc},  {'N', m.s}};
    // Moduli and strengths need an exponent: 2.1e11 becomes 0.210000E+12, which a fixed format of
    // this width with six decimals could not hold.
    for (const auto& [column, value] : wide) r->set_column(column, written("(E16.6)", value));
    const std::pair<char, double> short_ones[] = {
        {'F', m.nu12}, {'H', m.fibre_volume_fraction}, {'I', m.density}};
    // Three decimals are kept, so a Poisson's ratio of 0.2847 stands in the edit as 0.285.
    for (const auto& [column, value] : short_ones) r->set_column(column, written("(F9.3)", value));
  }
  StressForm& form = session.analysis.stress.form;
  // A width of 20 gives the form texts their fixed length without padding; a length of 1 becomes
  // 1.000000 behind twelve blanks, which the dialog strips when it shows the text.
  for (std::size_t k = 0; k < 7; ++k) form.load_text[k] = written("(F20.6)", g.loads[k]);
  form.inside_diameter_text = written("(F20.6)", g.inside_diameter);
  form.tip_diameter_text = written("(F20.6)", g.tip_diameter);
  form.thickness_text = written("(F20.6)", g.thickness);
  form.length_text = written("(F20.6)", g.length);
  form.wind_angle_text = written("(F20.6)", g.wind_angle);
  form.open_ended = g.open_ended;
  // Stops the next setup from putting the defaults over these texts, and lets it list the user
  // entry.
  form.values_set = 1;
}

void save_stress_input(Session& session, const std::string& material_name, const UdMaterial& m,
                       const StressLoads& g) {
  std::string chosen = "stress_input.txt";
  int length = static_cast<int>(chosen.size());
  int status = 0;
  select_file(session, kKindStressInput, 0, chosen, kNameCapacity, length, ".txt", 1, status);
  const std::string name(without_trailing_blanks(chosen));
  // A negative status or a blank name ends the save without a message, and nothing has been
  // written or changed.
  if (status < 0 || name.empty()) return;
  // The name without its leading blanks, so that a name read back (which
  // keeps the blank this writer puts first) does not grow with each save.
  std::string_view material = without_trailing_blanks(material_name);
  material.remove_prefix(std::min(material.find_first_not_of(' '), material.size()));
  const auto& p = g.loads;
  FileSave out(session);
  bool written_whole = out.open(name);
  if (written_whole) {
    out.write_record(" " + std::string(kKeyword));
    out.write_record(" " + std::string(material));
    out.write_record(numbers({m.e1, m.e2, m.nu12, m.fibre_volume_fraction, m.density, m.g12}));
    out.write_record(numbers({m.xt, m.xc, m.yt, m.yc, m.s, m.f12_star}));
    out.write_record(
        numbers({g.inside_diameter, g.length, g.thickness, g.wind_angle, g.tip_diameter}));
    out.write_record(numbers({p[0], p[1], p[2], p[3], p[4], p[5], p[6]}) + " " +
                     format_int("(I0)", g.open_ended).value_or("0"));
    // A failed open and a failed commit share the warning below; only a committed file is shown in
    // the editor.
    written_whole = out.commit();
  }
  if (!written_whole) {
    file_warning_box(session, kMsgWriteError, name);
    return;
  }
  view_in_text_editor(session, name);
  // The form then holds the saved numbers in their formatted shape, so a thickness typed as 0.001
  // comes back as 0.001000.
  rebuild_user_composite(session, material_name, m, g);
}

void open_stress_input(Session& session) {
  std::string chosen;
  int length = 0;
  int status = 0;
  select_file(session, kKindStressInput, 1, chosen, kNameCapacity, length, ".txt", 0, status);
  const std::string name(without_trailing_blanks(chosen));
  // A negative status, a blank name, a name that is not bare and a file that is not found all
  // leave path empty, and so end in the same warning as a file that cannot be read.
  const auto path = status < 0 || name.empty() || !is_bare_name(name)
                        ? std::nullopt
                        : find_file_ignoring_case("", name);
  const auto input = path ? read_file(*path) : std::nullopt;
  if (!input) {
    warning_box_by_number(session, kMsgReadError);
    return;
  }
  // Reached only when the whole file has been read, so a file that breaks off halfway leaves no
  // mixture of old and new values.
  rebuild_user_composite(session, input->name, input->material, input->loads);
}

}  // namespace wyndra
