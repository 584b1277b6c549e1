#pragma once

#include "platform/dialog_model.h"
#include "post/viewer/viewer_state.h"

namespace wyndra {

struct Session;

// Dialog 217 "Edit Value" for the item named in buffer 1 on the viewer's
// page: a family's six values, a scalar key's value, or one template line
// (which may also be copied or deleted). Ends with the item's number (1 or
// more) on OK, with its edits in the buffers; 0 on Cancel or for an unknown
// item; -50 after Copy Line and -51 after Delete Line.
platform::Dialog make_edit_value_dialog(Session& session, SmViewerState& state);
int edit_value_dialog_proc(Session& session, SmViewerState& state);

}  // namespace wyndra
