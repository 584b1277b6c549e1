#pragma once

#include "platform/dialog_model.h"

namespace wyndra {

struct Session;

inline constexpr int kXrRecordDialog = 105;

// "XR Record Edit": the four boxes X, R, extra points and fit radius of the
// row in mandrel.xr_editor.edit_record. OK reads them back (an empty box
// keeps its value; one that does not read gives its message, the value 0
// and keeps the dialog open) and ends with 1; Cancel ends with 2.
platform::Dialog make_xr_record_dialog(Session& session);
void xr_record_dialog_init(Session& session, platform::Dialog& dialog);
void xr_record_dialog_proc(Session& session, platform::Dialog& dialog, int id, int notification);

}  // namespace wyndra
