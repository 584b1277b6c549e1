#pragma once

namespace wyndra {

struct Session;

// Writes the current mesh as a FETXT mandrel file whose name the user
// chooses: the header variables, every node (also across gaps in the node
// numbering), the elements and the segments as beams. Reading the file back
// gives the same mesh. False when nothing was written (cancelled, or the
// save failed: message 865 with the name, the earlier file kept).
bool write_fe_mandrel(Session& session);

}  // namespace wyndra
