#pragma once

#include <memory>
#include <string>

#include "platform/dialog_model.h"

namespace wyndra {

struct Session;
struct MultiPipeDesign;
class ListReader;

inline constexpr int kMultiPipeDialog = 215;

// Controls of the multi-layer pipe dialog.
namespace multipipe_id {
inline constexpr int open = 1125;
inline constexpr int save = 1329;
inline constexpr int exit = 2;
inline constexpr int help = 1055;
inline constexpr int calculate = 1129;
inline constexpr int add_layer = 1249;
inline constexpr int delete_layer = 1127;
inline constexpr int insert_layer = 1126;
inline constexpr int generate_nc = 1130;
inline constexpr int material = 1131;
inline constexpr int good_length = 1353;
inline constexpr int band_mode = 1213;
inline constexpr int feed_mode = 1216;
inline constexpr int title = 1190;
// Header boxes.
inline constexpr int radius = 1196;
inline constexpr int clearance = 1197;
inline constexpr int band_width = 1198;
inline constexpr int band_thickness = 1175;
inline constexpr int start = 1176;
inline constexpr int length = 1177;
inline constexpr int friction = 1178;
inline constexpr int rotation = 1179;
// Totals.
inline constexpr int final_thickness = 1371;
inline constexpr int final_diameter = 1377;
inline constexpr int wind_time = 1372;
}  // namespace multipipe_id

// The sixteen controls of a layer row, in this order.
enum LayerColumn {
  kColumnNumber,
  kColumnHoop,
  kColumnHelical,
  kColumnRepeats,
  kColumnAngle,
  kColumnCover,
  kColumnFeed,
  kColumnCircuits,
  kColumnPattern,
  kColumnDwell,
  kColumnWindTime,
  kColumnWaste,
  kColumnGood,
  kColumnTotal,
  kColumnMinimum,
  kColumnMaximum,
  kLayerColumns
};

// The control of a column in layer row 1..10.
int pw_get_rec_ids(Session& session, int row, int column);

// The dialog of the multi-layer pipe design.
std::unique_ptr<platform::Dialog> make_multipipe_dialog(Session& session);

// Formwiz type 19: the design's values as the dialog opens them, then the
// dialog, in which everything happens.
void multipipe_design(Session& session);

// The parameter file "MPIPE2 " (also reads the earlier "MPIPE1", after
// asking whether to convert it). Reading fills design only when the whole
// file reads; false after the reason was shown (none for a foreign tag, a
// refused conversion or a file that does not open).
bool read_multipipe_file(Session& session, const std::string& name, MultiPipeDesign& design);
// False after message 82 or 91 (the earlier file kept).
bool write_multipipe_file(Session& session, const std::string& name);

// Generates every layer's payout file (and the joins between them) and the
// control file job.ctl. The status of the last generator call, or -1 when
// the control file could not be written.
int multilayer_pipe_generate(Session& session, const std::string& job);

// The totals of the layer table: final thickness and total wind time.
void pipe_recompute_totals(MultiPipeDesign& design);

}  // namespace wyndra
