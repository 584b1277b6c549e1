#pragma once

namespace wyndra {

struct Session;
class RecordReader;

// The bodies of the kinds that read_mnd reads itself, from the open file
// positioned at its first line. status 0, or -1 after their messages.
void read_xr_body(Session& session, RecordReader& channel, int& status);
void read_section_body(Session& session, RecordReader& channel, int& status);

// The element grid and node table of the X,R profile in MAN: rings of
// NOELEM nodes closed by a triangle fan at each end. False when the profile
// has no surface or the user cancels the element count prompt (the element
// table is then empty).
bool build_xr_mesh(Session& session);

}  // namespace wyndra
