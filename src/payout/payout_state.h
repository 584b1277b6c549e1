#pragma once

#include <array>
#include <string>
#include <vector>

#include "payout/build_up_state.h"
#include "payout/editors/editor_state.h"
#include "payout/emitter_state.h"
#include "payout/payout_file_state.h"

namespace wyndra {

inline constexpr int kHeaderVarCapacity = 40;  // entries of reapay_vars
inline constexpr int kHeaderVarLength = 80;    // characters of one entry

// The shared tables of this subsystem, owned by the session.
struct PayoutState {
  // Payout header variables: lines "$KEY=value", entries 1..reapay_count in
  // use. Each entry holds its significant characters only (at most 80), so
  // its size is its used length.
  std::array<std::string, kHeaderVarCapacity> reapay_vars;
  int reapay_count = 0;
  int header_var_add_flag = 0;  // 1 = read_pay_vars stores the lines it reads
  // The "$" lines the last read_pay_vars read from its file, stored or not
  // (emptied by the mandrel reader before each file).
  std::vector<std::string> header_lines_read;
  EmitterState emitter;   // the payout point emitter
  PayoutFileState file;   // the payout file being written, read or streamed
  int payout_type = 0;    // the current payout type ID ("$PAY-TYPE")
  BuildUpState build_up;  // material options of the thickness build-up
  ControlEditorState editor;  // the current control file and the editors of dialog 123
};

}  // namespace wyndra
