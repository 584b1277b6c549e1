#pragma once

#include <memory>
#include <string>

#include "platform/dialog_model.h"

namespace wyndra {

struct Session;

inline constexpr int kMultihoopDialog = 213;

// Controls of the multi-hoop dialog.
namespace multihoop_id {
inline constexpr int calculate = 1381;
inline constexpr int cancel = 2;
inline constexpr int open = 1387;
inline constexpr int save = 1388;
inline constexpr int page_down = 1379;
inline constexpr int page_up = 1380;
inline constexpr int help = 1055;
// Value boxes of the left block: radius, clearance, band width, point
// spacing, direction, number of positions.
inline constexpr int radius = 1382;
inline constexpr int clearance = 1383;
inline constexpr int band_width = 1384;
inline constexpr int point_spacing = 1385;
inline constexpr int direction = 1386;
inline constexpr int count = 1390;
inline constexpr int clearance_label = 1375;
// The right block: pipe datum X, Y, Z and rotations about X, Y, Z.
inline constexpr int datum_x = 1407;
inline constexpr int rotation_x = 1410;
inline constexpr int first_pipe_label = 1401;
}  // namespace multihoop_id

// Number, position and dwell box of row 1..10 of the position table.
int multihoop_number_box(int row);
int multihoop_position_box(int row);
int multihoop_dwell_box(int row);

// The multi-hoop dialog; variant_switch 1 is the elbow hoop on a pipe.
// It ends with multihoop_id::calculate or multihoop_id::cancel. Calculate
// asks whether to save the parameter file and sets save_on_calculate to the
// answer; the caller saves it with the run's files, so that a run that
// fails leaves the earlier file.
std::unique_ptr<platform::Dialog> make_multihoop_dialog(Session& session, int variant_switch,
                                                        bool& save_on_calculate);

// The multi-hoop parameter file ("MHOOP  ", "EMHOOP ", "MHOOP2 "): mode 0
// reads one chosen in the open dialog (in a batch run the design name)
// into the multi-hoop record, mode 1 saves the record under a name chosen in
// the save dialog, which becomes the design name. 0 on success; -1 when
// nothing was chosen or the file could not be read or written (reported,
// and batch_error_flag set where a batch list must leave the design out).
int mhoop_par_file(Session& session, int mode);

// Whether the spacing, positions and dwells lie in the ranges the sheets
// give those fields, from a file or typed; else false after the first
// that does not, named ("Initial Dwell (Deg) 2: Value out of range ...").
bool multihoop_values_in_range(Session& session, const struct MultihoopData& m);

// The multi-hoop designs of the dispatcher: type 11 on an X,R cylinder,
// type 22 the elbow hoop on a pipe. name (bare) is the design name in and
// out. Returns -1 when cancelled or failed, else 0.
int multihoop_design(Session& session, int type_code, std::string& name, int batch);

}  // namespace wyndra
