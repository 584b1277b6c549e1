#pragma once

namespace wyndra {

struct Session;

// Asks each active user prompt ("$USR-PRMT-ACTIVE-n" 1) in turn through
// "Enter Value" as a text, and keeps the answer as typed for the field
// "@@USR-PRMT-VAL-n@@". A real (type 1) or integer (type 2) prompt asks
// again until its first item reads as such a number. Returns 0, or -1 when
// the user cancels a numeric prompt (a cancelled text prompt stores a blank
// answer).
int ask_user_prompts(Session& session);

}  // namespace wyndra
