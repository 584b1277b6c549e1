#pragma once

#include <string>

namespace wyndra {

struct Session;
struct AUTOFIB_T;

// Runs the Formwiz design of a type code 1..23. design_file_name (capacity
// name_capacity characters) receives the parameter file's name and
// name_length its length; batch 0 shows the design's parameter sheet.
void formwiz_dispatch(Session& session, int type_code, std::string& design_file_name,
                      int& name_length, int batch, int name_capacity);

// "Vessel with endcaps".
void vessel_endcap_command(Session& session);

// The automated axisymmetric design; batch 0 is the interactive form, which
// asks for its parameter file, batch 1 reads the one named. A caller that
// fills a record instead gets the solved stations back in it; no_payout 1
// makes the fibre path file only. status -1 on any error, else the status of
// the last file written.
void autofib_design(Session& session, int& status, std::string& work_file_name, int batch,
                    AUTOFIB_T* record = nullptr, int no_payout = 0);

// "Batch Process PAR files".
void run_par_batch(Session& session);

}  // namespace wyndra
