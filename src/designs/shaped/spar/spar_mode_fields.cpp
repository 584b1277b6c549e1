// The spar parameter dialog's fields by winding mode: what a mode does not
// use is greyed with a neutral value, and the boss winding renames the three
// rows that carry its ellipse.
#include <algorithm>
#include <string>
#include <vector>

#include "base/catalogue.h"
#include "base/edit_format.h"
#include "designs/shaped/spar/spar_dialogs.h"

namespace wyndra {
namespace {

namespace id = spar_id;

constexpr int kMsgConstantRadius = 369;   // "2: Constant Radius"
constexpr int kMsgConstantLength = 370;   // "0: Constant Fibre Length"
constexpr int kMsgDxfEnvelope = 371;      // "6: Envelope from DXF"
constexpr int kEnvelopeFromDxfEntry = 2;  // in the sorted list
constexpr char kFixedClearance[] = "200.0";

void grey(platform::Dialog& d, int box, const std::string& text) {
  d.set_text(box, text);
  d.set_enabled(box, false);
}

}  // namespace

void spar_setup_mode_fields(Session& session, platform::Dialog& d, int mode) {
  if (mode == 1) {
    grey(d, id::payout_clearance, kFixedClearance);
    d.set_enabled(id::clearance_mode, false);
    for (int box : {id::dome_length, id::dome_sections, id::shaft_radius, id::shaft_length,
                    id::dwell_hold_radius})
      grey(d, box, "0.0");
  } else if (mode == 2 || mode == 4 || mode == 5) {
    for (int box : {id::extra_dwell_1, id::extra_dwell_2, id::end_turning_length, id::friction})
      grey(d, box, "0.0");
    // Modes 2 and 4 read the number of dome sections as a whole number, which
    // a decimal point would make unreadable; mode 5 reads a length there.
    grey(d, id::dome_sections, mode == 5 ? "0.0" : "0");
    grey(d, id::shaft_radius, "0.0");
    grey(d, id::shaft_length, "0.0");
    if (mode == 5) {
      d.set_caption(id::dome_sections_label, "Elliptal boss Dim A");
      d.set_caption(id::shaft_radius_label, "Elliptal boss Dim B");
      d.set_caption(id::shaft_length_label, "Envelope Vertex Offset");
      for (int box : {id::dome_sections, id::shaft_radius, id::shaft_length})
        d.set_enabled(box, true);
    }
    grey(d, id::payout_clearance, kFixedClearance);
    d.set_enabled(id::clearance_mode, false);
  }
  // The hidden field holds the mode the dialog was opened for, whatever it is.
  d.set_text(id::mode_field, std::to_string(mode));
  d.set_text(id::channel_field, "T");
  d.set_text(id::speed_override, format_real("(F8.3)", 1.0).value_or(""));
  // The list is sorted, as its template asks, so the DXF envelope is last.
  std::vector<std::string> entries{get_message_utf8(session, kMsgConstantRadius),
                                   get_message_utf8(session, kMsgConstantLength),
                                   get_message_utf8(session, kMsgDxfEnvelope)};
  std::sort(entries.begin(), entries.end());
  d.set_items(id::clearance_mode, std::move(entries));
  d.set_selection(id::clearance_mode, kEnvelopeFromDxfEntry);
}

}  // namespace wyndra
