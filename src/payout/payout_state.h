#pragma once

#include <array>
#include <string>
#include <vector>

#include "payout/build_up_state.h"
#include "payout/editors/editor_state.h"
#include "payout/emitter_state.h"
#include "payout/payout_file_state.h"

namespace wyndra {

// The shared tables of this subsystem, owned by the session.
struct PayoutState {
  EmitterState emitter;       // the payout point emitter
  PayoutFileState file;       // the payout file being written, read or streamed
  int payout_type = 0;        // the current payout type ID ("$PAY-TYPE")
  BuildUpState build_up;      // material options of the thickness build-up
  ControlEditorState editor;  // the current control file and the editors of dialog 123
};

}  // namespace wyndra
