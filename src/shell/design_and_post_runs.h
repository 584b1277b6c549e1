#pragma once

namespace wyndra {

struct Session;

// Starts the Formwiz design of a type code 1..23 with its parameter sheet.
void run_formwiz_design(Session& session, int type_code);

// Starts the post-processor for a machine type code 1..16; it asks for the
// payout or control file itself.
void run_post_processor(Session& session, int machine_type);

}  // namespace wyndra
