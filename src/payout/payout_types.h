#pragma once

#include <array>
#include <optional>

namespace wyndra {

struct Session;

// Payout type IDs run from 1 to 47; 39 does not exist.
inline constexpr int kMaxPayoutType = 47;
inline constexpr int kIncrementsPayoutType = 40;  // increments file: no point records

// The properties of a payout type, the IOPT argument of JPID.
enum PayoutTypeOption : int {
  kThirdVector = 1,      // line 1 of a point record carries a third vector (surface normal)
  kOption2 = 2,          // kept for stored meaning; nothing asks for it
  kPostFirstPoint = 3,   // the post-processor's handling of the first point of a file
  kOwnClearance = 4,     // a 2-axis post-process asks the clearance only without it
  kControlViewTest = 5,  // the control-file viewer tests each listed payout
  kPatchMeshPath = 6,    // paths on a patch mesh (tee winding, pipe onto tee)
  kCompletePath = 7,     // complete as generated: no mirrored return half, one pass
  kShjFour = 8,          // template token @@SHJ@@ gives 4
};

// Whether payout type id has property iopt. An id or option outside the table
// shows "INVALID ID IN JPID, " or "INVALID IOPT IN JPID, " with the value and
// answers false, so that an unset type behaves as one without properties.
bool JPID(Session& session, int iopt, int id);

// The same answer without a message: nullopt for an invalid id or option.
std::optional<bool> payout_type_has(int iopt, int id);

// Whether the post-processor ends a payout of this type exactly one net
// rotation of its fibre after its start, so that its circuits follow one
// another seamlessly: not for a path complete as generated, nor for a type
// whose end-return flags are all 0, which runs once between two unlike ends;
// their mandrel turns to the last point as the eye asks. An invalid id is
// said as JPID says it.
bool payout_ends_on_net_rotation(Session& session, int id);

// The six end-return flags of the type record (mandrel rotation, carriage,
// cross-feed, vertical, eye roll, eye yaw); nullopt for a type that may not
// head a payout file (below 13, above 47, 39, 44 and 45).
std::optional<std::array<int, 6>> payout_end_return_flags(int id);

// Whether a fibre path file written beside a payout of this type gets its
// header from the payout header writer.
bool payout_type_writes_fibre_header(int id);

}  // namespace wyndra
