#pragma once

#include <array>
#include <memory>
#include <string>

#include "designs/axisymmetric/reducer/reducer_data.h"
#include "platform/dialog_model.h"

namespace wyndra {

struct Session;

inline constexpr int kReducerDialog = 214;

// Controls of the pipe reducer dialog.
namespace reducer_id {
inline constexpr int exit = 2;
inline constexpr int help = 1055;
inline constexpr int open = 1125;
inline constexpr int calculate = 1129;
inline constexpr int band_mode = 1213;
inline constexpr int geodesic_a1 = 1170;
inline constexpr int title = 1190;
inline constexpr int a2 = 1167;
}  // namespace reducer_id

// The edit controls of the fifteen fields, in the order they are saved: R1,
// R2, L1, L2, L3, C1, C2, BW, MR, LW, A1, A2, MU, NELE, C3.
inline constexpr std::array<int, kReducerFieldCount> kReducerFieldIds{
    1196, 1197, 1198, 1175, 1176, 1177, 1178, 1179, 1164, 1165, 1166, 1167, 1168, 1169, 1180};

// Reads a REDUCE2 (or earlier REDUCE1) parameter file into the parameters
// and the field texts. When it fails the reason is shown: message 83 (for a
// value, naming its field and record) or 112. Status 0 when read, else not 0.
void read_reducer_file(Session& session, const std::string& name, std::string_view tag,
                       ReducerParameters& parameters,
                       std::array<std::string, kReducerFieldCount>& texts, int& status);

// The parameters the field texts give, read as their parameter file reads
// them back. False after the first field that does not read is named:
// "Bandwidth BW: "nan" is not a number".
bool reducer_parameters_of(Session& session,
                           const std::array<std::string, kReducerFieldCount>& texts, int mode_index,
                           ReducerParameters& parameters);

// Saves the field texts and the band pattern mode index as a REDUCE2 file.
// False after message 257 naming the file when it could not be written.
bool write_reducer_file(Session& session, const std::string& name,
                        const std::array<std::string, kReducerFieldCount>& texts, int mode_index);

// The data checks in their order, each failing one listed in the text
// window; decides the wind kind. Status 0, or -1 after warning 437.
void check_reducer_data(Session& session, ReducerParameters& parameters, int& status);

// The symmetric mandrel profile with the two wind start stations, and the
// clearance envelope, into the current mandrel.
void build_reducer_mandrel(Session& session, const ReducerParameters& parameters);

// The circuits that cover the pipe (unrounded), and whether they can be
// wound: less than half a circuit, or more than a payout takes, is refused
// with a message.
double reducer_circuits(const ReducerParameters& parameters);
bool reducer_circuits_fit(Session& session, const ReducerParameters& parameters);

// The payout file of the reducer: the taper path solved once, laid four
// times into one circuit with the helices (and, for a full wind, the
// turnarounds and dwells). Status 0 when written, else negative.
void reducer_cone_path(Session& session, int& status, const std::string& design_name,
                       const ReducerParameters& parameters);

// Dialog 214 "Pipe Double Reducer Winding" with its procedure; it ends with
// -1 on Exit, else with the status of the calculation.
std::unique_ptr<platform::Dialog> make_reducer_dialog(Session& session);

}  // namespace wyndra
