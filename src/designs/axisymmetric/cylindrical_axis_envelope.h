#pragma once

namespace wyndra {

struct Session;

// The clearance envelope of a machine with a cylindrical axis: an arc of
// radius c about the rotation centre that the machine configuration gives
// ($T11-CENTRE-AX4-COORD and -AX5-COORD), 64 rows in envelope_profile, and
// the clearance mode that follows it. Writes the centre to the text window.
// False (with the reason in the text window) when the centre and the
// clearance radius make no arc.
bool cylindrical_axis_arc(Session& session, double c);

}  // namespace wyndra
