#pragma once

#include <string>
#include <vector>

#include "platform/dialog_model.h"
#include "post/viewer/viewer_state.h"

namespace wyndra {

struct Session;

// Dialog 117, the machine configuration viewer and editor: three list pages
// (per-axis families, scalar keys, template lines). A click on a row edits
// it in dialog 217; edits change the value texts and template lines only,
// and reach the post-processor once saved (OK) as a new file and read back.
platform::Dialog make_sm_data_dialog(Session& session, SmViewerState& state);

// The rows of a page (1..3), cells separated by tabs, as the list shows them.
std::vector<std::string> sm_list_rows(const Session& session, int page);

}  // namespace wyndra
