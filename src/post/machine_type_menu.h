#pragma once

#include <array>

namespace wyndra {

// One machine type of the "NC Post-Process" menu: its kinematics code, the
// command that runs the post-processor for it and its caption message.
struct MachineTypeMenuRow {
  int machine_type;
  int command;
  int caption_message;
};

// The machine types in menu order. The post-processor's menu command, the
// menu bar and the machine configuration's trimming of the list all use it.
inline constexpr std::array<MachineTypeMenuRow, 16> kMachineTypeMenu{{
    {1, 405, 1605},
    {9, 406, 1606},
    {5, 407, 1607},
    {8, 408, 1608},
    {4, 409, 1609},
    {10, 410, 1610},
    {2, 411, 1611},
    {12, 412, 1612},
    {3, 413, 1613},
    {13, 414, 1614},
    {6, 415, 1615},
    {7, 416, 1616},
    {14, 417, 1617},
    {11, 418, 543},
    {15, 419, 715},
    {16, 420, 729},
}};

// The machine type code a post-processing command runs, 0 for any other command.
constexpr int machine_type_of_command(int command) {
  for (const auto& row : kMachineTypeMenu)
    if (row.command == command) return row.machine_type;
  return 0;
}

}  // namespace wyndra
