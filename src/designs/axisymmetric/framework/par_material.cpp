/*
 * Writes and reads the material block one record at a time: the flag, the number of rovings, the
 * reals, then the texts. The records carry no keys, so writer and reader must go through the
 * values in the same order. For the reals both take that order from real_fields.
 */
#include "designs/axisymmetric/framework/par_material.h"

#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "base/session.h"
#include "base/warnings.h"
#include "designs/axisymmetric/framework/design_values.h"
#include "designs/axisymmetric/framework/formwiz_sheet.h"
#include "designs/axisymmetric/framework/par_files.h"
#include "mandrel/list_reader.h"

namespace wyndra {
namespace {

// Most characters read_text keeps of a name or a type; the writer passes its strings on uncut.
constexpr std::size_t kNameLength = 82;
constexpr std::size_t kTypeLength = 20;

// The pointers lead into m itself, so the reader stores through them. A change of order here
// changes the file layout and must be matched in kRealNames, which is picked by the same index.
std::array<double*, 8> real_fields(MaterialData& m) {
  return {
      &m.roving_width,         &m.fibre_tex,          &m.fibre_density,       &m.resin_density,
      &m.fibre_volume_percent, &m.fibre_mass_percent, &m.material_band_width, &m.band_thickness};
}

constexpr std::string_view kFlagName = "Material data set (1) or not (0)";
constexpr std::array<std::string_view, 8> kRealNames{
    "Roving width",          "Fibre tex",           "Fibre density", "Resin density",
    "Fibre volume fraction", "Fibre mass fraction", "Band width",    "Band thickness"};
constexpr std::array<std::string_view, 4> kTextNames{"Resin name", "Resin type", "Fibre name",
                                                     "Fibre type"};

// Cuts to capacity before trimming, so blanks laid bare by the cut go too: with capacity 20, a
// 25-character record whose characters 19 and 20 are blank gives 18. A blank record gives an empty
// string and still counts as read.
bool read_text(ListReader& in, std::string& field, std::size_t capacity) {
  std::string_view record;
  if (in.read_record(record) != kReadOk) return false;
  record = record.substr(0, capacity);
  while (!record.empty() && (record.back() == ' ' || record.back() == '\r'))
    record.remove_suffix(1);
  field.assign(record);
  return true;
}

}  // namespace

void write_par_material(Session& session, ParWriter& out) {
  MaterialData& m = session.payout.material_data;
  // Any flag but 1 goes out as 0, which keeps the file within the range the reader accepts.
  out.integer(m.fibre_data_set == 1 ? 1 : 0);
  if (m.fibre_data_set != 1) return;
  out.integer(m.num_rovings);
  for (const double* value : real_fields(m)) out.real(*value);
  out.text(m.resin_name);
  out.text(m.resin_type);
  out.text(m.fibre_name);
  out.text(m.fibre_type);
}

int read_par_material(Session& session, std::string_view file, ListReader& in) {
  MaterialData& m = session.payout.material_data;
  // A record that does not read is named, as the design's own are.
  ParReadFault fault;
  const auto fail = [&] {
    report_par_read_fault(session, file, fault);
    return -1;
  };
  int flag = 0;
  // A file that ends before the block is an older one, without material.
  if (!read_par_record(in, {flag}, false, fault, 0, kFlagName))
    return fault.kind == ParValueFault::missing ? 0 : fail();
  // Checked before it is stored: a flag of 2 leaves fibre_data_set as it was.
  if (!named_integer_in_range(session, kFlagName, flag, 0, 1)) return -1;
  m.fibre_data_set = flag;
  if (flag != 1) return 0;
  int rovings = m.num_rovings;
  if (!read_par_record(in, {rovings}, false, fault, 0, "Number of rovings")) return fail();
  m.num_rovings = rovings;
  const auto reals = real_fields(m);
  for (std::size_t i = 0; i < reals.size(); ++i) {
    double v = *reals[i];
    if (!read_par_record(in, {v}, true, fault, 0, kRealNames[i])) return fail();
    *reals[i] = v;
  }
  const std::array<std::pair<std::string*, std::size_t>, 4> texts{{{&m.resin_name, kNameLength},
                                                                   {&m.resin_type, kTypeLength},
                                                                   {&m.fibre_name, kNameLength},
                                                                   {&m.fibre_type, kTypeLength}}};
  for (std::size_t i = 0; i < texts.size(); ++i) {
    // read_text tells only success or failure, so the fault is filled in here, as missing for any
    // status but kReadOk.
    if (read_text(in, *texts[i].first, texts[i].second)) continue;
    fault.record = in.record_number() + 1;
    fault.label = 0;
    fault.name = kTextNames[i];
    fault.kind = ParValueFault::missing;
    return fail();
  }
  return 0;
}

}  // namespace wyndra
