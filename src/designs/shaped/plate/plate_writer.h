#pragma once

#include <array>

#include "designs/shaped/plate/plate_path.h"
#include "mandrel/mandrel_state.h"

namespace wyndra {

struct Session;
class FileSave;
struct KeptPayRecords;

// The elliptic clearance envelope around the plate that places the eye.
struct PlateEnvelope {
  std::array<double, 4> ellipse{};  // half-axis in Y, half-axis in Z, centre Y, centre Z
  std::array<double, 2> end_x{};    // the end planes
  double max_free_length = 0;
};

// Walks the fibre around the plate, point by point, writing each point's
// payout record and fibre path record as it is made. The geometry runs in
// single precision, on through every circuit and both passes.
class PlateWriter {
 public:
  PlateWriter(Session& session, const PlateEnvelope& envelope, const PlateParameters& p,
              float start_x);

  // Starts a payout file and its fibre path file of count points; with kept
  // given, the payout's point records are kept there as well. A writer not
  // started writes nothing: it only follows the fibre's reach along X.
  void start(FileSave& pay, FileSave& fibre, int count, KeptPayRecords* kept = nullptr);
  // Writes the current point (the start point at first).
  void emit_current();
  // One turn around the plate: front face at a1, rear face at a2 (complements
  // of the wind angle, radians).
  void circuit(float a1, float a2);
  // Half a turn at g: over the bottom edge or back over the top.
  void half_circuit(float g);

  bool failed() const { return failed_; }
  // The least and the greatest X of the points written (or followed).
  float lowest_x() const { return lowest_x_; }
  float highest_x() const { return highest_x_; }

 private:
  void edge_steps(float alpha);
  void crossing(float alpha);
  void plate_payout_point(const std::array<float, 3>& p, const std::array<float, 3>& v);

  Session& session_;
  PlateEnvelope envelope_;
  float r_;       // edge radius
  float dphi_;    // edge step angle
  float s_;       // arc of one edge step
  int m_;         // edge steps of a quarter turn
  float height_;  // PHITE - PT, the flat height of a face
  std::array<float, 3> point_{};
  std::array<float, 3> normal_{};
  float phi_ = 0;
  float yc_ = 0;
  float lowest_x_ = 0;
  float highest_x_ = 0;

  FileSave* pay_ = nullptr;
  FileSave* fibre_ = nullptr;
  KeptPayRecords* kept_ = nullptr;
  int pay_point_index_ = 1;
  int pay_point_count_ = 0;
  Vec3 previous_{};
  Vec3 direction_{0, 0, 1};
  bool failed_ = false;
};

}  // namespace wyndra
