#pragma once

#include <array>
#include <memory>
#include <string_view>

#include "platform/dialog_model.h"

namespace wyndra {

struct Session;
class RecordReader;

inline constexpr int kMbdDialog = 216;
inline constexpr int kMbdRows = 17;
// The characters a value may have: the field of a parameter file record.
inline constexpr std::size_t kMbdFieldLength = 30;

// The one rule for a value in the dialog, the run and the file: without the
// blanks round it, no longer than its field.
inline bool mbd_value_fits(std::string_view value) {
  const auto first = value.find_first_not_of(' ');
  if (first == std::string_view::npos) return true;
  return value.find_last_not_of(' ') - first + 1 <= kMbdFieldLength;
}

// One parameter of the multi-bend duct: its header key and the catalogue
// message that describes it.
struct MbdParameter {
  std::string_view key;
  int description;
};

// Rows 1..17 of dialog 216, in order.
inline constexpr std::array<MbdParameter, kMbdRows> kMbdParameters{{
    {"$MBD_GMAN", 731},
    {"$MBD_WIND_ANG", 732},
    {"$MBD_FRIC_COEF", 733},
    {"$MBD_BANDWIDTH", 734},
    {"$MBD_ANGLE_STEP", 735},
    {"$MBD_START_ORIEN", 736},
    {"$MBD_POS_START", 737},
    {"$MBD_POS_END", 738},
    {"$MBD_END1_DWELL", 739},
    {"$MBD_END2_DWELL", 740},
    {"$MBD_BPAT_CALC", 741},
    {"$MBD_MANDREL_DIR", 742},
    {"$MBD_CLEARANCE_TYP", 743},
    {"$MBD_YAW_RADIUS", 744},
    {"$MBD_YAW_CROSS_OFST", 745},
    {"$MBD_FIBRE_LENGTH", 746},
    {"$MBD_RETURN_PATH", 749},
}};

// Controls of row 1..18 of dialog 216: the description, the edit field and
// the key.
int mbd_description_label(int row);
int mbd_value_edit(int row);
int mbd_key_label(int row);

namespace mbd_id {
inline constexpr int read_params = 1123;
inline constexpr int write_params = 1124;
inline constexpr int calculate = 1129;
inline constexpr int help = 1055;
}  // namespace mbd_id

// Reads an "MBDUCT " parameter file open after its tag into reapay_vars:
// the key layout ("$MBD_..." lines, the table emptied first) or the older
// layout of fourteen values in a fixed order (followed by the three lines it
// lacks). A value longer than its field of 30 characters is refused with a
// message naming its key, and then nothing is stored: false.
bool read_mbd_parameters(Session& session, RecordReader& channel);

// Dialog 216 with its procedure: Read Param's, Write Param's (which saves
// the parameters under a name chosen) and CALCULATE (which chooses the name,
// the design's name, and ends the dialog with 1129; the run then saves).
std::unique_ptr<platform::Dialog> make_mbd_dialog(Session& session);

// Saves the "$MBD_" lines as the parameter file of the design's name (the
// work file name); false after the message when nothing was written.
bool write_mbd_parameters(Session& session);

}  // namespace wyndra
