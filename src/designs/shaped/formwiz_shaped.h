#pragma once

#include <string>

namespace wyndra {

struct Session;

// The Formwiz designers of shaped parts, which the dispatcher below reaches
// through the session (connect_shaped_designers).

// Type 1: the elbow design.
void elbow_design(Session& session, std::string& name, int& name_length, int batch, int& status);
// Type 2: the flat plate design.
void plate_parametric(Session& session, std::string& name, int& name_length, int batch,
                      int& status);
// Type 16: the spar dialogs, 143 and then 141, until 143 ends with 99.
void spar_winding(Session& session);

// Fills the session's table of shaped designers.
void connect_shaped_designers(Session& session);

}  // namespace wyndra
