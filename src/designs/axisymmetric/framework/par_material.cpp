#include "designs/axisymmetric/framework/par_material.h"

#include <array>
#include <string>

#include "base/session.h"
#include "base/warnings.h"
#include "designs/axisymmetric/framework/par_files.h"
#include "mandrel/list_reader.h"

namespace wyndra {
namespace {

constexpr std::size_t kNameLength = 82;
constexpr std::size_t kTypeLength = 20;

std::array<double*, 8> real_fields(MaterialData& m) {
  return {
      &m.roving_width,         &m.fibre_tex,          &m.fibre_density,       &m.resin_density,
      &m.fibre_volume_percent, &m.fibre_mass_percent, &m.material_band_width, &m.band_thickness};
}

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
  out.integer(m.fibre_data_set == 1 ? 1 : 0);
  if (m.fibre_data_set != 1) return;
  out.integer(m.num_rovings);
  for (const double* value : real_fields(m)) out.real(*value);
  out.text(m.resin_name);
  out.text(m.resin_type);
  out.text(m.fibre_name);
  out.text(m.fibre_type);
}

int read_par_material(Session& session, ListReader& in) {
  MaterialData& m = session.payout.material_data;
  int flag = 0;
  if (in.read({flag}) != kReadOk) return 0;
  m.fibre_data_set = flag;
  if (flag != 1) return 0;
  const auto fail = [&] {
    warning_box_by_number(session, kMsgParReadError);
    return -1;
  };
  int rovings = m.num_rovings;
  if (in.read({rovings}) != kReadOk) return fail();
  m.num_rovings = rovings;
  for (double* value : real_fields(m)) {
    double v = *value;
    if (in.read({v}) != kReadOk) return fail();
    *value = v;
  }
  if (!read_text(in, m.resin_name, kNameLength) || !read_text(in, m.resin_type, kTypeLength) ||
      !read_text(in, m.fibre_name, kNameLength) || !read_text(in, m.fibre_type, kTypeLength))
    return fail();
  return 0;
}

}  // namespace wyndra
