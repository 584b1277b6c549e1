#pragma once

#include <string>

#include "platform/dialog_model.h"

namespace wyndra {

struct Session;

inline constexpr int kUsefulCalculationsDialog = 159;

// Dialog 159 "Useful Calculations...": six rows, each with its inputs, its
// Calculate button and a read-only result: the number of bands round a
// mandrel, the fibre volume fraction from the mass fraction and the reverse,
// the geodesic angle at a second radius and the radius of a second angle,
// and a band's thickness. A row with an empty, unreadable or out-of-range
// input (or one whose result would be 0/0 or infinite) beeps and shows
// "ERR". The band thickness row hands a valid tex to the thickness build-up.
platform::Dialog make_useful_calculations_dialog(Session& session);
void useful_calculations_dialog_proc(Session& session, platform::Dialog& dialog, int id,
                                     int notification);

// A result as the dialog shows it: F10.7 below 1, F10.2 below 100000, E12.5
// from there up.
std::string calculation_result_text(float value);

}  // namespace wyndra
