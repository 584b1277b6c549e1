/*
 * Runs the input sheet of a sphere design and moves its values to and from a parameter file. One
 * field table, built per mode, ties labels and limits to members of the values; the same table
 * fills the form, reads it back and checks ranges, so the form and a loaded file are held to the
 * same limits. The sheet loop rebuilds the form each round, loads or saves as the user chooses,
 * and ends once a calculation goes ahead, a file fails or another action is chosen. Reader and
 * writer have to keep the same record order after the tag.
 */
#include <string>
#include <utility>
#include <vector>

#include "base/catalogue.h"
#include "base/edit_format.h"
#include "base/record_reader.h"
#include "base/session.h"
#include "base/warnings.h"
#include "designs/axisymmetric/framework/design_values.h"
#include "designs/axisymmetric/framework/formwiz_fields.h"
#include "designs/axisymmetric/framework/formwiz_sheet.h"
#include "designs/axisymmetric/framework/par_files.h"
#include "designs/axisymmetric/sphere/sphere_values.h"
#include "mandrel/list_reader.h"
#include "platform/text_encoding.h"

namespace wyndra {
namespace {

constexpr float kBig = 1000000.0f;
constexpr int kMsgNameShortened = 394;  // "Warning: PAR name too long, name shortened (xxxxxx.par)"
// The stem of a parameter file leaves room for the two digits and the
// extension of the payout files named after it.
constexpr std::size_t kLongestStem = kParNameCapacity - 6;

// One field of the sheet over a value of the design.
struct Field {
  // Not unique within a table: every angle field carries 601.
  int label;
  float lower;
  float upper;
  // Exactly one of real and integer is set. It points into the SphereValues given to fields_of, so
  // that object has to outlive the table.
  double* real = nullptr;
  int* integer = nullptr;
};

// Builds the table in sheet order, which read_fields depends on because it addresses fields by
// position. Modes other than 2 have the two openings and allow 50 layers; mode 2 has twenty angle
// fields instead and allows 20 layers.
std::vector<Field> fields_of(int mode, SphereValues& v) {
  std::vector<Field> f{{582, 0.001f, kBig, &v.radius}, {360, 0.001f, kBig, &v.band_width}};
  if (mode != 2) {
    f.push_back({583, -kBig, kBig, &v.opening_plus});
    f.push_back({584, -kBig, kBig, &v.opening_minus});
  }
  f.push_back({585, 1, static_cast<float>(sphere_most_layers(mode)), nullptr, &v.layers});
  f.push_back({586, 16, 99, nullptr, &v.points});
  f.push_back({587, 0.001f, kBig, &v.clearance});
  f.push_back({588, 0.001f, kBig, &v.shaft_clearance_plus});
  f.push_back({589, 0.001f, kBig, &v.shaft_clearance_minus});
  if (mode == 2)
    for (int i = 0; i < kSphereAngleFields; ++i)
      f.push_back({601, 0, 89.99f, &v.angles[static_cast<std::size_t>(i)]});
  return f;
}

// Reals pass through float here and on the way back, so a value read from the form keeps only
// about seven significant digits.
void add_fields(FormwizState& fw, const std::vector<Field>& fields) {
  for (const Field& f : fields) {
    int status = 0;
    if (f.real) {
      formwiz_add_field(fw, f.label, kFieldReal, f.lower, f.upper, static_cast<float>(*f.real), 0,
                        status);
    } else {
      formwiz_add_field(fw, f.label, kFieldInteger, f.lower, f.upper, 0, *f.integer, status);
    }
  }
}

// Reads the fields back where they read; the second form's angles only as
// many as it has layers.
void read_fields(const FormwizState& fw, const std::vector<Field>& fields, const int& layers) {
  int index = 0;
  int angle = 0;
  for (const Field& f : fields) {
    // Positions start at 1 and advance for skipped angles too, matching the order in which
    // add_fields added them.
    ++index;
    // The caller passes v.layers, which this same loop fills before it reaches the angles, so the
    // count just typed decides. With 3 layers the fourth and later angles keep their old values.
    if (f.label == 601 && ++angle > layers) continue;
    float real = f.real ? static_cast<float>(*f.real) : 0;
    int integer = f.integer ? *f.integer : 0;
    int status = 0;
    formwiz_get_field(fw, index, real, integer, status);
    if (status != 0) continue;
    if (f.real) *f.real = real;
    if (f.integer) *f.integer = integer;
  }
}

bool read_file(Session& session, std::string_view file, RecordReader& channel, int mode,
               SphereValues& v) {
  ListReader in(channel);
  ParReadFault fault;
  if (!read_sphere_values(in, mode, v, fault)) {
    report_par_read_fault(session, file, fault);
    return false;
  }
  // Reading lets an unusable layer count through, so the ranges have to be checked before the
  // values are used.
  return sphere_values_in_ranges(session, mode, v);
}

// Saves the values under a name the user picks; false when the file could
// not be written (after the warning) or the dialog was cancelled (cancelled
// is true then).
bool save(Session& session, int mode, const SphereValues& v, std::string& name, bool& cancelled) {
  cancelled = false;
  if (!choose_par_save_name(session, name)) {
    cancelled = true;
    return false;
  }
  std::string stem = design_stem(name);
  if (stem.size() > kLongestStem) {
    stem.resize(kLongestStem);
    name = stem + ".PAR";
    // The message names the file as shortened, in place of its x's.
    std::string text = platform::utf8_to_latin1(get_message_utf8(session, kMsgNameShortened));
    const std::size_t first = text.find("xxx");
    const std::size_t last = text.rfind("xxx");
    // The two searches find the start and the last three of the run of x's. For six x's at
    // position 10, first is 10 and last is 13, so 13 + 3 - 10 = 6 characters give way to the stem.
    if (first != std::string::npos) text.replace(first, last + 3 - first, stem);
    show_error_text(session, text);
  }
  ParWriter out(session);
  if (!out.open(name)) {
    file_warning_box(session, kMsgParOpenError, name);
    return false;
  }
  write_sphere_values(out, mode, v);
  if (out.commit()) return true;
  file_warning_box(session, kMsgParWriteError, name);
  return false;
}

}  // namespace

bool sphere_values_in_ranges(Session& session, int mode, SphereValues& v) {
  for (const Field& f : fields_of(mode, v)) {
    // The cast matters at the limits: 0.001f is slightly larger than the double 0.001, so an
    // uncast 0.001 from a file would fall below its own lower limit.
    const bool in = f.real ? sheet_real_in_range(session, f.label, static_cast<float>(*f.real),
                                                 f.lower, f.upper)
                           : sheet_integer_in_range(session, f.label, *f.integer, f.lower, f.upper);
    if (!in) return false;
  }
  return true;
}

std::string sphere_tag(int mode) {
  return "SPHERE" + std::to_string(mode) + "   ";
}

int sphere_most_layers(int mode) {
  return mode == 2 ? kSphereAngleFields : kSphereMostLayers;
}

bool read_sphere_values(ListReader& in, int mode, SphereValues& v, ParReadFault& fault) {
  // One read a record; a record of several values names each of its fields.
  const auto read = [&](std::initializer_list<ListTarget> targets, int label, bool real,
                        std::vector<int> more = {}) {
    if (read_par_record(in, targets, real, fault, label)) return true;
    fault.more_labels = std::move(more);
    return false;
  };
  if (!read({v.radius}, 582, true) || !read({v.band_width}, 360, true)) return false;
  if (mode != 2 && (!read({v.opening_plus}, 583, true) || !read({v.opening_minus}, 584, true)))
    return false;
  if (!read({v.layers, v.points}, 585, false, {586})) return false;
  // The file holds the minus shaft clearance before the plus one, the reverse of the sheet, hence
  // the labels 589 and then 588.
  if (!read({v.clearance, v.shaft_clearance_minus, v.shaft_clearance_plus}, 587, true, {589, 588}))
    return false;
  if (mode != 2) return true;
  // Returning early also keeps the loop below from running on a bad count. A count of 21 comes
  // back as read and then fails against the upper limit of 20.
  if (v.layers < 1 || v.layers > kSphereAngleFields) return true;  // the range check refuses it
  for (int k = 0; k < v.layers; ++k)
    if (!read({v.angles[static_cast<std::size_t>(k)]}, 601, true)) return false;
  return true;
}

// The records have to stay in the order read_sphere_values expects, with layers and points sharing
// one record and the three clearances another.
void write_sphere_values(ParWriter& out, int mode, const SphereValues& v) {
  out.tag(sphere_tag(mode));
  out.real(v.radius);
  out.real(v.band_width);
  if (mode != 2) {
    out.real(v.opening_plus);
    out.real(v.opening_minus);
  }
  out.text(format_values("(2(1X,I0))", {v.layers, v.points}).value_or(""));
  // Seventeen significant digits are enough to restore the same double when the file is read
  // again.
  out.text(
      format_values("(3(1X,G0.17))", {v.clearance, v.shaft_clearance_minus, v.shaft_clearance_plus})
          .value_or(""));
  if (mode == 2)
    for (int k = 0; k < v.layers && k < kSphereMostLayers; ++k)
      out.real(v.angles[static_cast<std::size_t>(k)]);
}

bool run_sphere_sheet(Session& session, int mode, SphereValues& v, std::string& name,
                      std::optional<SaveGroup>& run_files) {
  FormwizState& fw = session.designs.formwiz;
  for (;;) {
    // Rebuilt each round so that the form shows what a file or the user has just changed.
    const std::vector<Field> fields = fields_of(mode, v);
    formwiz_reset_fields(fw);
    add_fields(fw, fields);
    fw.formwiz_option_boxes = {};
    fw.formwiz_fields_read = 0;
    fw.formwiz_kind = mode == 2 ? 10 : 11;
    const int action = formwiz_action(run_formwiz_sheet(session));
    if (action == kActionReadParams) {
      RecordReader channel;
      const ParPick picked = pick_sheet_par_file(session, sphere_tag(mode), channel, name);
      if (picked == ParPick::cancelled) {
        // Cancelling the file choice clears everything entered so far, and the sheet comes back
        // with default values.
        v = SphereValues{};
        continue;
      }
      if (picked == ParPick::refused) return false;
      if (!read_file(session, name, channel, mode, v)) return false;
      // A loaded file is only shown; the user still has to choose calculate on the next round.
      continue;
    }
    if (action != kActionWrite && action != kActionCalculate) return false;
    read_fields(fw, fields, v.layers);
    // With the count still at the 0 set above, the calculation goes ahead on the present values
    // without saving, and run_files is left as it was.
    if (action == kActionCalculate && fw.formwiz_fields_read == 0) return true;
    bool cancelled = false;
    // The group has to exist before save writes the parameter file that belongs to it. A group
    // left from an earlier cancelled round is destroyed and replaced.
    if (action == kActionCalculate) run_files.emplace(session);
    // A cancelled dialog returns to the sheet with the values kept, while a failed write ends it.
    // A successful plain write also goes round again.
    if (!save(session, mode, v, name, cancelled) && !cancelled) return false;
    if (action == kActionCalculate && !cancelled) return true;
  }
}

}  // namespace wyndra
