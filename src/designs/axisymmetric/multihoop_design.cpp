#include "designs/axisymmetric/multihoop_design.h"

#include "base/catalogue.h"
#include "base/file_save.h"
#include "base/session.h"
#include "base/text_output.h"
#include "base/unattended_run.h"
#include "base/warnings.h"
#include "designs/axisymmetric/framework/formwiz_sheet.h"
#include "designs/axisymmetric/hoop_layer.h"
#include "platform/text_encoding.h"

namespace wyndra {
namespace {

constexpr int kElbowHoopType = 22;
constexpr int kShortestName = 5;
constexpr double kSmallestRadius = 0.001;
constexpr int kMsgInvalidRadius = 39;  // "Invalid RAD Value"
constexpr int kRadiusLabel = 409;      // "Cylinder Radius"
constexpr int kMsgNoName = 111;        // "No parametric file name loaded"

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
  // The parameter file Calculate saves stands or falls with the run's files.
  SaveGroup run_files(session);
  if (batch == 1) {
    // A file that does not read leaves the design out of the batch.
    if (mhoop_par_file(session, 0) < 0) return -1;
  } else {
    bool save = false;
    auto dialog = make_multihoop_dialog(session, elbow ? 1 : 0, save);
    if (session.host.dialogs().run_modal(*dialog) != multihoop_id::calculate) return -1;
    if (save && mhoop_par_file(session, 1) < 0) return -1;
  }
  // The files are named after the design: a run without a name says so.
  if (m.hoop_design_name_length < kShortestName) {
    warning_box_by_number(session, kMsgNoName);
    return -1;
  }
  if (!(m.cylinder_radius >= kSmallestRadius)) {
    // The message's own text, then the field it means and what it takes.
    list_refusal(session, platform::utf8_to_latin1(get_message_utf8(session, kMsgInvalidRadius)) +
                              " - " + sheet_label(session, kRadiusLabel) +
                              " must be at least 0.001");
    return -1;
  }
  if (!multihoop_values_in_range(session, m)) return -1;
  HoopLayerRun run;
  run.layer_number = 0;
  run.mandrel_mode = elbow ? 1 : 0;
  const int status = hoop_layer_generate(session, run);
  name = m.hoop_design_name;
  while (!name.empty() && name.back() == ' ') name.pop_back();
  if (status >= 0 && session.designs.formwiz.result_written) run_files.keep();
  return status;
}

}  // namespace wyndra
