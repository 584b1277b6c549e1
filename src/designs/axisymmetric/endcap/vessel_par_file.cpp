// The vessel parameter file "VESSAL3": the tag, the number of reals (20)
// and of options (5), the reals, the options, the winding-material block.
#include "designs/axisymmetric/endcap/vessel_par_file.h"

#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "base/record_reader.h"
#include "base/session.h"
#include "base/text_output.h"
#include "base/warnings.h"
#include "designs/axisymmetric/framework/design_values.h"
#include "designs/axisymmetric/framework/par_files.h"
#include "designs/axisymmetric/framework/par_material.h"
#include "mandrel/list_reader.h"

namespace wyndra {
namespace {

// The sheet's labels of the values and options in file order (a label
// message, or a name where the sheet shows none of its own).
constexpr std::array<std::pair<int, const char*>, kVesselRealCount> kRealFields{{
    {509, nullptr},     {510, nullptr}, {0, "LH encap R2"}, {0, "LH encap R3"}, {0, "RH encap R2"},
    {0, "RH encap R3"}, {511, nullptr}, {512, nullptr},     {513, nullptr},     {514, nullptr},
    {517, nullptr},     {360, nullptr}, {518, nullptr},     {519, nullptr},     {359, nullptr},
    {416, nullptr},     {523, nullptr}, {524, nullptr},     {762, nullptr},     {763, nullptr},
}};
constexpr std::array<std::pair<int, const char*>, kVesselOptionCount> kOptionFields{{
    {766, nullptr},
    {0, "Non-Geodesic"},
    {0, "Joining Path"},
    {515, nullptr},
    {0, "Zero Wind Mode"},
}};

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

int read_vessel_values(Session& session, std::string_view file, RecordReader& channel,
                       VesselParameters& v, ParReadFault& fault) {
  ListReader in(channel);
  int reals = 0;
  int options = 0;
  if (!read_par_record(in, {reals}, false, fault, 0, "Number of values") ||
      !read_par_record(in, {options}, false, fault, 0, "Number of options"))
    return static_cast<int>(fault.record);
  for (int i = 1; i <= reals; ++i) {
    double value = 0;
    const bool shown = i <= kVesselRealCount;
    const auto& [label, name] = shown ? kRealFields[static_cast<std::size_t>(i - 1)]
                                      : std::pair<int, const char*>{0, nullptr};
    if (!read_par_record(in, {value}, true, fault, label,
                         name ? std::string(name) : "Value " + std::to_string(i)))
      return static_cast<int>(fault.record);
    if (shown) v.at(i) = value;
  }
  for (int i = 1; i <= options; ++i) {
    int value = 0;
    const bool shown = i <= kVesselOptionCount;
    const auto& [label, name] = shown ? kOptionFields[static_cast<std::size_t>(i - 1)]
                                      : std::pair<int, const char*>{0, nullptr};
    if (!read_par_record(in, {value}, false, fault, label,
                         name ? std::string(name) : "Option " + std::to_string(i)))
      return static_cast<int>(fault.record);
    if (shown) v.option(i) = value;
  }
  // A material block that does not read is refused there, named.
  if (read_par_material(session, file, in) != 0) return kVesselMaterialRefused;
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
  if (status == kParTagUnreadable) report_par_read_error(session, name);
  if (status != 0) return -1;
  if (index == 0) {
    design_name = name;
    return 1;
  }
  // A value that is there but does not read refuses the file: the sheet
  // and the design's name stay as they were, so that nothing is wound from
  // it. A file that ends early keeps what it held before the end.
  const VesselParameters before = v;
  ParReadFault fault;
  const int read = read_vessel_values(session, name, channel, v, fault);
  if (read > 0) report_par_read_fault(session, name, fault);
  if (read == kVesselMaterialRefused || (read > 0 && fault.kind != ParValueFault::missing)) {
    v = before;
    return -1;
  }
  design_name = name;
  return 0;
}

}  // namespace wyndra
