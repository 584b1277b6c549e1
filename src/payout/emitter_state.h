#pragma once

#include <array>
#include <string>
#include <vector>

#include "base/file_save.h"
#include "mandrel/mandrel_state.h"

namespace wyndra {

// Clearance settings the designs set before they emit payout points.
struct EmitterSettings {
  int clearance_mode_word = 0;    // 0..12: how the payout eye is placed
  double clearance_distance = 0;  // free length, cylinder or sphere radius by mode
  std::array<double, 2> end_plane_x{};
  int fixed_eye_radius_on = 0;
  double fixed_eye_radius = 0;
  int keep_close_points = 0;               // 1 = write points closer than 0.01 to the last one
  std::array<double, 4> plate_envelope{};  // semi-axis Y, semi-axis Z, centre Y, centre Z
  std::array<double, 2> plate_end_x{};
  double plate_max_free_length = 0;
  std::array<Vec3, 2> end_cap_centre{};
  double yaw_radius = 0;
  double yaw_cross_offset = 0;
  int spine_mode = 0;  // 1 = points come as (station, Y, Z) on the spine mandrel
  // Pin plunge of the cylinder mode: the machine configuration's
  // "$PW-PIN-PLUNGE-OPT", "-VALU", "-XLIM1" and "-XLIM2", read into here.
  int pin_plunge_opt = 0;
  double pin_plunge_value = 0;
  double pin_plunge_xlim1 = -100000.0;
  double pin_plunge_xlim2 = 100000.0;
};

// A point record as a reader takes it back from the text written: every
// value rounded to its printed field. Of the directions the view takes the
// first record's only, kept beside the records.
struct KeptPayRecord {
  Vec3 fibre{};
  Vec3 third{};
  Vec3 eye{};
};

// The point records of the payout being written, kept so that a view of the
// file just written need not read it back. whole turns false when a record
// would not read back (an overflowed field), and the file must be read.
struct KeptPayRecords {
  std::vector<KeptPayRecord> records;
  Vec3 first_direction{};
  bool whole = true;
};

// The emitter's running state for the payout file being written.
struct EmitterState {
  EmitterSettings settings;
  // Channel 10, the payout file being written, and channel 13, the point
  // listing of mode 1; opened and closed by the design.
  FileSave* payout_channel = nullptr;
  FileSave* listing_channel = nullptr;
  // Where the records written on channel 10 are also kept; none when null.
  KeptPayRecords* kept = nullptr;

  int emitted_point_count = 0;
  double circuit_fibre_length = 0;
  // The sense a design winds round the X axis in when its eye may never go
  // back against it (the machine holds the mandrel while it would): +1 from
  // +z towards +y, -1 the other way, 0 either way. Cleared with each file.
  int eye_sense = 0;
  // A design that refuses a winding whose eye steps back sets this: the
  // first step back is then kept in step_back (what the warning would say,
  // without its opening word) in place of the warning. Cleared with each
  // file.
  bool refuse_step_back = false;
  std::string step_back;
  Vec3 last_fibre_point{};
  Vec3 last_eye_point{};

  // Faults already reported for this file: a fault met at every point is
  // reported once, not once per point.
  unsigned reported_faults = 0;
};

}  // namespace wyndra
