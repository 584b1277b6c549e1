// The vessel parameter file "VESSAL3": the tag, the number of reals (20)
// and of options (5), the reals, the options, the winding-material block.
#include "designs/axisymmetric/endcap/vessel_par_file.h"

#include <array>
#include <string>
#include <string_view>

#include "base/record_reader.h"
#include "base/session.h"
#include "base/text_output.h"
#include "base/warnings.h"
#include "designs/axisymmetric/framework/par_files.h"
#include "designs/axisymmetric/framework/par_material.h"
#include "mandrel/list_reader.h"

namespace wyndra {
namespace {

constexpr int kMsgRecordUnread = 208;  // "Error reading parametric file line xxxx"
constexpr int kMsgReadTextWindow = 694;

}  // namespace

bool write_vessel_par_file(Session& session, const std::string& name, const VesselParameters& v) {
  ParWriter out(session);
  if (!out.open(name)) return false;
  out.tag(kVesselTag);
  out.integer(kVesselRealCount);
  out.integer(kVesselOptionCount);
  for (double value : v.p) out.real(value);
  for (int value : v.o) out.integer(value);
  write_par_material(session, out);
  return out.commit();
}

int read_vessel_values(Session& session, RecordReader& channel, VesselParameters& v) {
  ListReader in(channel);
  int record = 2;
  int reals = 0;
  int options = 0;
  if (in.read({reals}) != kReadOk) return record;
  ++record;
  if (in.read({options}) != kReadOk) return record;
  for (int i = 1; i <= reals; ++i) {
    ++record;
    double value = 0;
    if (in.read({value}) != kReadOk) return record;
    if (i <= kVesselRealCount) v.at(i) = value;
  }
  for (int i = 1; i <= options; ++i) {
    ++record;
    int value = 0;
    if (in.read({value}) != kReadOk) return record;
    if (i <= kVesselOptionCount) v.option(i) = value;
  }
  read_par_material(session, in);
  // Values beyond the sheet's are skipped; the user learns that they were.
  if (reals > kVesselRealCount || options > kVesselOptionCount)
    text_window_write(session, "Parameter file holds " + std::to_string(reals) + " values and " +
                                   std::to_string(options) + " options: only the first " +
                                   std::to_string(kVesselRealCount) + " and " +
                                   std::to_string(kVesselOptionCount) + " are read");
  return 0;
}

int open_vessel_par_file(Session& session, std::string& design_name, VesselParameters& v) {
  constexpr std::array<std::string_view, 1> kTags{kVesselTag};
  std::string name;
  int length = 0;
  int status = 0;
  int index = 0;
  RecordReader channel;
  open_par_file(session, kNoQuestion, kTags, name, length, channel, status, index);
  if (status == kParTagUnreadable) warning_box_by_number(session, kMsgParReadError);
  if (status != 0) return -1;
  design_name = name;
  if (index == 0) return 1;
  const int unread = read_vessel_values(session, channel, v);
  if (unread != 0) {
    console_msg_int(session, kMsgRecordUnread, "(I4)", 4, unread);
    warning_box_by_number(session, kMsgReadTextWindow);
  }
  return 0;
}

}  // namespace wyndra
