#include "designs/axisymmetric/multihoop_design.h"

#include "base/session.h"
#include "base/text_output.h"
#include "designs/axisymmetric/hoop_layer.h"

namespace wyndra {
namespace {

constexpr int kElbowHoopType = 22;
constexpr int kShortestName = 5;
constexpr double kSmallestRadius = 0.001;
constexpr int kMsgInvalidRadius = 39;  // "Invalid RAD Value"

// What every multi-hoop design starts from; the cylinder, band and count
// stay from the design before.
void reset_record(MultihoopData& m, bool elbow, int batch) {
  m.position_page = 1;
  m.pipe_datum = {};
  m.pipe_rotation = {};
  m.point_spacing = 12.0;
  m.mandrel_direction = 1;
  m.hoop_friction = 0.2;
  m.hoop_positions.fill(0);
  m.hoop_dwells.fill(0);
  m.hoop_variant = elbow ? kHoopVariantElbowHoop : kHoopVariantMultiHoop;
  m.hoop_batch_flag = batch;
}

}  // namespace

int multihoop_design(Session& session, int type_code, std::string& name, int batch) {
  MultihoopData& m = session.designs.multihoop;
  const bool elbow = type_code == kElbowHoopType;
  reset_record(m, elbow, batch);
  if (!name.empty()) {
    m.hoop_design_name = name;
    m.hoop_design_name_length = static_cast<int>(name.size());
  }
  if (batch == 1) {
    // A file that does not read leaves the design out of the batch.
    if (mhoop_par_file(session, 0) < 0) return -1;
  } else {
    auto dialog = make_multihoop_dialog(session, elbow ? 1 : 0);
    if (session.host.dialogs().run_modal(*dialog) != multihoop_id::calculate) return -1;
  }
  if (m.hoop_design_name_length < kShortestName) return 0;
  if (!(m.cylinder_radius >= kSmallestRadius)) {
    console_write_msg(session, kMsgInvalidRadius);
    return -1;
  }
  HoopLayerRun run;
  run.layer_number = 0;
  run.mandrel_mode = elbow ? 1 : 0;
  const int status = hoop_layer_generate(session, run);
  name = m.hoop_design_name;
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return status;
}

}  // namespace wyndra
