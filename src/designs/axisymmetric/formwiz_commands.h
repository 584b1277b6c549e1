#pragma once

#include <string>

namespace wyndra {

struct Session;

// Runs the Formwiz design of a type code 1..23. design_file_name (capacity
// name_capacity characters) receives the parameter file's name and
// name_length its length; batch 0 shows the design's parameter sheet.
void formwiz_dispatch(Session& session, int type_code, std::string& design_file_name,
                      int& name_length, int batch, int name_capacity);

// "Vessel with endcaps".
void vessel_endcap_command(Session& session);

// The automated axisymmetric design; batch 0 is the interactive form.
void autofib_design(Session& session, int& status, std::string& work_file_name, int batch);

// "Batch Process PAR files".
void run_par_batch(Session& session);

}  // namespace wyndra
