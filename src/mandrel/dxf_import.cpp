#include <filesystem>
#include <string>

#include "base/edit_format.h"
#include "base/folder_paths.h"
#include "base/record_reader.h"
#include "base/select_file.h"
#include "base/session.h"
#include "base/text_output.h"
#include "base/warnings.h"
#include "mandrel/dxf_conversion.h"
#include "mandrel/dxf_reader.h"
#include "mandrel/list_reader.h"
#include "mandrel/mandrel_commands.h"

namespace wyndra {
namespace {

constexpr int kDxfFileKind = 28;
constexpr int kNameCapacity = 80;
constexpr int kTooManyPoints = 68;  // "Too many mandrel points"
constexpr int kCannotOpen = -100;

std::string trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(std::string_view(" \0", 2));
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(std::string_view(" \0", 2)) - first + 1);
}

// The drawing to convert: the one the designs named, else one the user
// picks. Empty after a cancel.
std::string dxf_to_convert(Session& session) {
  std::string& preset = session.mandrel.dxf_file_name;
  if (!preset.empty() && preset[0] != '\0') {
    const std::size_t first = preset.find_first_not_of(' ');
    if (first != std::string::npos && first > 0) preset = preset.substr(first);
    const std::string name = trimmed(preset);
    if (!name.empty()) return name;
  }
  std::string name;
  int length = 0;
  int status = 0;
  select_file(session, kDxfFileKind, 1, name, kNameCapacity, length, ".DXF", 0, status);
  return status == 0 ? trimmed(name) : std::string();
}

// Fills the profile or section tables from the polylines, the last one on a
// layer replacing the earlier ones. False after message 68 when a polyline
// does not fit its table, or after naming the vertex where a profile's
// polyline turns back in X.
bool convert_polylines(Session& session, const DxfDrawing& drawing, int& last_layer) {
  MandrelState& m = session.mandrel;
  for (const DxfPolyline& polyline : drawing.polylines) {
    const bool envelope = polyline.layer == kDxfEnv || polyline.layer == kDxfSnv;
    ProfileTable& table = envelope ? m.envelope_profile : m.MAN;
    int& count = envelope ? m.envelope_count : m.NOPNT;
    const std::vector<ProfileRow> records = BUL_TO_RAD(polyline);
    if (polyline.layer == kDxfMan || polyline.layer == kDxfEnv) {
      if (const int back = dxf_profile_turns_back(records); back > 0) {
        const auto x = [&](int vertex) {
          return readable_real(records[static_cast<std::size_t>(vertex - 1)].x, 3);
        };
        text_window_write(session, std::string("Error: the polyline on layer ") +
                                       (envelope ? "ENV" : "MAN") + " turns back in X at vertex " +
                                       std::to_string(back) + ": X " + x(back) + " after " +
                                       x(back - 1));
        return false;
      }
      if (!dxf_profile_rows(records, table, count)) {
        console_write_msg(session, kTooManyPoints);
        return false;
      }
    } else {
      int status = 0;
      dxf_section_records(session, records, count, table, status);
      if (status != 0) return false;
    }
    last_layer = polyline.layer;
  }
  return true;
}

// The checks of the layers against the mode; false when the drawing does
// not suit it. Every finding goes to the text window.
bool layers_suit_mode(Session& session, const DxfDrawing& drawing, int mode) {
  const auto& found = drawing.layer_found;
  if (found[kDxfMan] + found[kDxfEnv] + found[kDxfSec] + found[kDxfSnv] == 0) {
    text_window_write(session, "Error: No Polyline(s) on layers MAN, ENV, SEC or SNV");
    console_write_msg(session, 364);  // "Error No Valid POLYLINE in DXF file"
    return false;
  }
  console_write_msg(session, 246);  // "Polylines found in DXF file on following WYNDRA layer(s):"
  static constexpr const char* kLayerLines[] = {"Layer MAN", "Layer ENV", "Layer SEC", "Layer SNV"};
  for (int i = 0; i < 4; ++i)
    if (found[static_cast<std::size_t>(i)] == 1) text_window_write(session, kLayerLines[i]);
  if (mode == 1) {
    console_write_msg(session, 252);                      // "Layers SEC  SNV are essential"
    if (found[kDxfMan]) console_write_msg(session, 253);  // "Layer MAN use is invalid"
    if (found[kDxfEnv]) console_write_msg(session, 256);  // "Layer ENV use is invalid"
    return found[kDxfSec] && found[kDxfSnv] && !found[kDxfMan] && !found[kDxfEnv];
  }
  console_write_msg(session, 247);  // "Layer MAN is essential, layer ENV is optional"
  if (found[kDxfSec]) console_write_msg(session, 250);  // "Layer SEC use is invalid"
  if (found[kDxfSnv]) console_write_msg(session, 251);  // "Layer SNV use is invalid"
  return found[kDxfMan] && !found[kDxfSec] && !found[kDxfSnv];
}

// The profile's file: the current mandrel file when it names none that
// exists; otherwise the name is asked for, offering the drawing's name, so
// that no mandrel file is replaced without the user's word.
int profile_file_choice(Session& session, const std::string& dxf_name) {
  std::string& current = session.mandrel.mandrel_file_name;
  const std::string name = trimmed(current);
  if (!name.empty() && !find_file_ignoring_case("", name)) return 2;
  const std::size_t dot = dxf_name.rfind('.');
  current = (dot == std::string::npos ? dxf_name : dxf_name.substr(0, dot)) + ".mnd";
  return 1;
}

}  // namespace

void EXTDXF(Session& session, int mode, int& status) {
  status = 0;
  const std::string name = dxf_to_convert(session);
  if (name.empty()) {
    status = -1;
    return;
  }
  RecordReader reader;
  if (!reader.open(find_file_ignoring_case("", name).value_or(name))) {
    status = kCannotOpen;
    session.program.log.write_line("EXTDXF: ERROR openING DXF FILE");
    return;
  }
  console_write_msg(session, 362);  // "Processing DXF File data"
  MandrelState& m = session.mandrel;
  m.NOPNT = 0;
  m.envelope_count = 0;
  RecordLines lines(reader);
  const DxfDrawing drawing = scan_dxf(lines);
  reader.close();

  int last_layer = kNoDxfLayer;
  bool usable = true;
  if (lines.failed()) {
    text_window_write(session, "Error reading DXF file " + name);
    usable = false;
  } else if (drawing.bad_value) {
    text_window_write(session, "Error: not a number in DXF file: " + drawing.bad_line);
    usable = false;
  }
  usable = usable && convert_polylines(session, drawing, last_layer);
  usable = usable && layers_suit_mode(session, drawing, mode);
  if (!usable) {
    status = -1;
    warning_beep(session);
    console_write_msg(session, 424);  // "DXF errors. Correct data  retry. View Help?"
    return;
  }
  console_write_msg(session, 363);  // "Processed data OK"
  const bool profile = last_layer == kDxfMan || last_layer == kDxfEnv;
  int ask_name = profile ? profile_file_choice(session, name) : 2;
  // The editor reads the file just written: one that was not saved would
  // leave it the earlier file of that name to edit.
  if (write_mnd(session, ask_name, last_layer) && profile) mandrel_xr_entry(session, 3);
}

}  // namespace wyndra
