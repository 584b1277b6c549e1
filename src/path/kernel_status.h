#pragma once

namespace wyndra {

// Status of the analytic path pieces. A negative status means the piece
// stopped: on bad input before anything moved, or when the payout emitter
// could not place a point (its status is passed on).
inline constexpr int kPieceDone = 0;
inline constexpr int kPieceBadValue = -10;  // a zero or negative value where one is divided by
inline constexpr int kPieceBadAngle = -11;  // a wind angle of 0 or 90 where its tangent is taken

// Catalogue messages of the pieces.
inline constexpr int kMsgValueZeroOrNegative = 778;  // "Error: Value zero or negative"
inline constexpr int kMsgWindAngleRange = 863;

}  // namespace wyndra
