/*
 * Starts design and post-processing runs with a blank file name for the called routine.
 */
#include "shell/design_and_post_runs.h"

#include <string>

#include "designs/axisymmetric/formwiz_commands.h"
#include "post/post_commands.h"

namespace wyndra {
namespace {

// Serves as both buffer length and capacity argument, so the two stay equal.
constexpr int kNameCapacity = 30;

}  // namespace

void run_formwiz_design(Session& session, int type_code) {
  std::string design_file_name(kNameCapacity, ' ');
  int name_length = 0;
  formwiz_dispatch(session, type_code, design_file_name, name_length, 0, kNameCapacity);
}

void run_post_processor(Session& session, int machine_type) {
  std::string control_file_name(kNameCapacity, ' ');
  postprocess_pay(session, machine_type, 0, control_file_name, 0, kNameCapacity);
}

}  // namespace wyndra
