#pragma once

namespace wyndra {

struct Session;

// Writes the current mandrel as a Nastran bulk data deck (.bdf): a grid per
// mandrel node, a shell element and its material coordinate system per mesh
// element, a composite property per interval of the X,R profile with the
// plies of the chosen thickness tables (.TH2), and with path_flag 1 the
// fibre path store as grids and bars. Then offers the laminate table and
// opens the deck in the text editor.
void export_nastran_bdf(Session& session, int path_flag);

}  // namespace wyndra
