#pragma once

#include <string_view>

#include "platform/dialog_model.h"

namespace wyndra {

struct Session;

inline constexpr int kThicknessOptionsDialog = 139;

// Control ids of dialog 139 "Thickness  Options".
enum ThicknessDialogId {
  kThkBandWidth = 1092,
  kThkPlyThickness = 1093,
  kThkWriteThk = 1090,
  kThkWriteTh2 = 1091,
  kThkUpdateMandrel = 1028,
  kThkNoFilter = 1000,
  kThkNoReverseFilter = 1001,
  kThkFilterLength = 1094,
  kThkFilterAngle = 1095,
  kThkClearance = 1096,
  kThkConstantLength = 1002,
  kThkSetMaterial = 1056,
  kThkHelp = 1055,
};

// The band width edit's caption, by which its refusals name it.
inline constexpr std::string_view kBandWidthField = "Band-Width (BW)";

// Dialog 139: the band width, the ply thickness and the thickness files to
// write, with the payout options (filter length and angle, clearance, the
// filter switches, constant fibre length). OK, Escape and the close box
// check every edit; valid values are stored into the thickness options and
// close the dialog with the command's id. With a value that does not check
// OK keeps the dialog open, while Escape and the close box leave it with
// nothing stored and accepted left false.
platform::Dialog make_thickness_options_dialog(Session& session, bool& accepted);
void thickness_options_dialog_init(Session& session, platform::Dialog& dialog);
void thickness_options_dialog_proc(Session& session, platform::Dialog& dialog, int id,
                                   int notification, bool& accepted);

// Runs the dialog modally; true when it was closed with valid values.
bool run_thickness_options_dialog(Session& session);

}  // namespace wyndra
