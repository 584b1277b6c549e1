#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "graphics/gl/gl_state.h"
#include "graphics/views2d/views2d_state.h"

namespace wyndra {

// The shared tables of this subsystem, owned by the session.
struct GraphicsState {
  // The profile that the last paint found faults in while expanding it, so
  // that they are written once for each change and not at every paint.
  std::string profile_faults_reported;

  // Colours of the 2D views, set at start-up and constant afterwards
  // (Windows colour values).
  std::uint32_t mandrel_colour = 0;              // X,R profile, mesh outline
  std::uint32_t envelope_colour = 0;             // envelope profile
  std::uint32_t envelope_text_colour = 0;        // envelope point labels
  std::uint32_t grey_colour = 0;                 // profile axis, mandrel point labels
  std::uint32_t path_colour = 0;                 // fibre paths in the 2D views
  std::array<std::uint32_t, 17> colour_table{};  // by index 1..16
  // The view panel's clip planes ("Use clip planes", "Xplane1", "Xplane2").
  int clip_planes_on = 0;
  double clip_x_plane1 = 0;
  double clip_x_plane2 = 0;
  // The 3D window: display lists, simulation, payout head.
  Graphics3dState gl3d;
  Views2dState views2d;
};

}  // namespace wyndra
