#pragma once

namespace wyndra {

// Catalogue messages of the payout point emitter.
inline constexpr int kMsgPayoutOpenError = 26;   // "Unable to open .PAY file"
inline constexpr int kMsgPayoutWriteError = 29;  // "Error writing to payout file"
inline constexpr int kMsgEnvelopeError = 95;     // "Envelope error, check envelope"
inline constexpr int kMsgClearanceModeUnavailable = 860;
inline constexpr int kMsgOutsideSphere = 861;
inline constexpr int kMsgNoEyeAlongAxis = 862;

}  // namespace wyndra
