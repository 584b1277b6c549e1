#pragma once

#include <string>

namespace wyndra {

struct Session;

// The axisymmetric designers the Formwiz dispatcher runs, by design type. The
// design name is the dispatcher's, in and out (a designer may replace it by the
// parameter file chosen on "Read Param's" or "Write Param's"), name_length its
// length; status is negative when the design was cancelled or failed.

// Types 3, 6 and 8: the sphere designs in mode 1, 2 or 3.
void sphere_design(Session& session, std::string& name, int& name_length, int batch, int mode,
                   int& status);
// Type 7.
void dome_vessel_design(Session& session, std::string& name, int& status);
// Type 12.
void edge_winding_design(Session& session, std::string& name, int& name_length, int& status);
// Type 15.
void javelin_design(Session& session, std::string& name, int& name_length, int batch, int& status);
// Type 21.
void tape_edge_cone_design(Session& session, std::string& name, int& name_length, int& status);
// Type 20: the pipe reducer dialog; returns the code it closes with and leaves
// the result's name in design_file_name.
int pipe_reducer_design(Session& session);

}  // namespace wyndra
