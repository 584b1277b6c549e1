#pragma once

namespace wyndra {

struct Session;
struct MandrelState;
class RecordReader;

// The bodies of the kinds that read_mnd reads itself, from the open file
// positioned at its first line. status 0, or -1 after their messages.
void read_xr_body(Session& session, RecordReader& channel, int& status);
void read_section_body(Session& session, RecordReader& channel, int& status);

// The element grid and node table of the X,R profile in MAN: rings of
// NOELEM nodes closed by a triangle fan at each end. False when the profile
// has no surface. A cancelled element count prompt builds no grid: NOELEM,
// IPTOT and the element table are then empty, and the read goes on.
// With fixed_elements set, a count the mesh cannot take is refused (false,
// after the warning) and none is asked for.
bool build_xr_mesh(Session& session);

// The most nodes a ring of the X,R mesh of the profile in MAN may have: the
// element table holds one band of elements for each ring and one more.
int most_xr_elements(const MandrelState& m);

}  // namespace wyndra
