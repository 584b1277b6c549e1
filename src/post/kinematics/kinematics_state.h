#pragma once

#include <array>
#include <memory>

namespace wyndra {

class FileSave;

// What the kinematics keep from point to point of a post-processor run.
struct KinematicsState {
  // The head orientation of the last point (template fields "@@Q1@@".."@@Q4@@").
  std::array<double, 4> head_quaternion{};
  // Diagnostic switch: 1 writes the kinematics table "dump.csv".
  int dump_kinematics = 0;
  // The kinematics table being written (channel 88); null while none is.
  // It takes the place of an earlier "dump.csv" only once it is whole.
  std::shared_ptr<FileSave> dump_file;
};

}  // namespace wyndra
