#pragma once

#include <string>

#include "mandrel/mandrel_state.h"

namespace wyndra {

struct Session;

// The post-processor for a machine type code 1..16. batch 0 asks for the
// payout or control file; control_file_name (its first name_length
// characters, all of it when 0) names the control file of a batch run.
void postprocess_pay(Session& session, int machine_type, int batch, std::string& control_file_name,
                     int name_length, int name_capacity);

// Runs the modal dialog 117, the machine configuration viewer and editor;
// returns the value the dialog ended with.
int sm_data_dialog_proc(Session& session, int creation_value);

// "Transfer NC To Winder": starts the transfer program of the machine
// configuration ("$NC-TRANSFER-MODE", "-PRG", "-CMD-LN") after the user
// confirms it, and waits until it ends.
void transfer_nc_program(Session& session);

// One payout point in the axes of machine type ipp: the eye in machine
// coordinates E, the angles A (mandrel rotation, eye roll, eye yaw, radians),
// the contact point's angle kappa and the twist values T (degrees), from the
// eye point P, fibre direction D, normal N and contact point C, the head
// angle h, the eye-roll Z offset z5, the rotation sense neg (1 when the total
// rotation is not positive) and the yaw limit ylim. status -1 for a machine
// type that is refused. Without want_twist T is left as it was, for a
// caller that writes no twist value; without want_contact kappa is, for a
// caller that does not use it. Without want_roll the roll A[1] may come back
// 0 where it is sure to be finite, for a caller that shows it only times 0.
void trans_all(Session& session, Vec3& E, Vec3& A, double& kappa, Vec3& T, const Vec3& P,
               const Vec3& D, const Vec3& N, const Vec3& C, double h, double z5, int neg,
               double ylim, int ipp, int& status, bool want_twist = true, bool want_contact = true,
               bool want_roll = true);

// Whether trans_all's angles depend on the surface normal N for machine type
// ipp; past its finite check, it is otherwise read only for the twist.
bool transform_reads_normal(int ipp);

// "Convert Entec MCL File": asks for the MCL file and converts it.
void mcl_to_mpf(Session& session);

}  // namespace wyndra
