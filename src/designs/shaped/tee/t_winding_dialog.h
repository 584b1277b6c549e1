#pragma once

#include <memory>

#include "platform/dialog_model.h"

namespace wyndra {

struct Session;

inline constexpr int kTWindingDialog = 212;

// The buttons of dialog 212 "T Winding"; each ends the dialog with its id.
namespace t_winding_id {
inline constexpr int mandrel = 1362;        // "T Mandrel Generate"
inline constexpr int template_path = 1363;  // "Make Template  Path"
inline constexpr int reflect_x = 1364;      // "Reflect Path X=0"
inline constexpr int reflect_y = 1365;      // "Reflect Path Y=0"
inline constexpr int parallel = 1366;       // "Parallel Path"
inline constexpr int convert = 1367;        // "Convert Pipe Payfile"
inline constexpr int view_payout = 1000;    // "View .PAY file"
inline constexpr int view_fibre = 1001;     // "View .FIB file"
inline constexpr int help = 1055;
}  // namespace t_winding_id

// Dialog 212 with its procedure: captions from the catalogue, Help opens
// topic 23 and leaves the dialog open.
std::unique_ptr<platform::Dialog> make_t_winding_dialog(Session& session);

}  // namespace wyndra
