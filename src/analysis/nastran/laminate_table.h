#pragma once

#include <optional>
#include <string>
#include <vector>

#include "analysis/nastran/thickness_table.h"
#include "base/vectors.h"

namespace wyndra {

struct Session;
struct MandrelState;

// The frame of a point file, as its reader leaves it: origin O, the axes as
// the columns of F and a scale S per axis. A stored point W goes back to the
// file's frame as P_k = (column k of F) . (W / S) - O_k.
struct PointFileFrame {
  Vec3 origin{0, 0, 0};
  Mat3 axes{1, 0, 0, 0, 1, 0, 0, 0, 1};
  Vec3 scale{1, 1, 1};
};

// The grid ids of the mandrel: a mesh's own node numbers, else 1..IPTOT.
std::vector<int> mandrel_grid_ids(const MandrelState& mandrel);

// The plies of every table at xm, in table order; a table with no bracket
// there gives none.
std::vector<std::optional<TablePly>> plies_at(const std::vector<ThicknessTable>& tables, float xm);

// The laminate table beside the deck ("<deck>_P_LAM.csv"): offered with its
// questions, written, and opened with its program. Returns false when the
// export has to end there (the alternative layout's point file was not read).
bool offer_laminate_table(Session& session, const std::string& deck_name,
                          const std::vector<ThicknessTable>& tables);

// The laminate table's name for a deck: its last four characters replaced
// by "_P_LAM.csv".
std::string laminate_table_name(const std::string& deck_name);

}  // namespace wyndra
