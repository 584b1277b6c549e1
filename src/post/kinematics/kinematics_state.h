#pragma once

#include <array>
#include <cstdio>
#include <memory>

namespace wyndra {

// What the kinematics keep from point to point of a post-processor run.
struct KinematicsState {
  // The head orientation of the last point (template fields "@@Q1@@".."@@Q4@@").
  std::array<double, 4> head_quaternion{};
  // Diagnostic switch: 1 writes the kinematics table "dump.csv".
  int dump_kinematics = 0;
  // The open kinematics table (channel 88); null while none is open.
  std::shared_ptr<std::FILE> dump_file;
};

}  // namespace wyndra
