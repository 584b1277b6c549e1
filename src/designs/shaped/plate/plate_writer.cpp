/*
 * Steps a fibre point around a plate with rounded top and bottom edges and writes a payout and a
 * fibre path record for each step. A circuit chains quarter turns over the edges with straight
 * crossings of the faces, and each piece continues from the point, edge angle and edge centre the
 * last one left. The caller emits the start point itself, since the walking methods emit only
 * after moving. Until start() supplies the files, the same walk just tracks the reach along X.
 */
#include "designs/shaped/plate/plate_writer.h"

#include <algorithm>
#include <cmath>

#include "base/edit_format.h"
#include "base/file_save.h"
#include "base/session.h"
#include "payout/payout_emitter.h"
#include "payout/payout_writer.h"

namespace wyndra {
namespace {

constexpr int kFrontElement = 30;
constexpr int kRearElement = 42;

}  // namespace

PlateWriter::PlateWriter(Session& session, const PlateEnvelope& envelope, const PlateParameters& p,
                         float start_x)
    : session_(session), envelope_(envelope) {
  r_ = p.PT / 2;
  // NPT points span half a circle, so 7 points give 30 degree steps and m_ = 3 of them make a
  // quarter turn. An even NPT would stop short of 90 degrees.
  dphi_ = static_cast<float>(3.14159265358979 / (p.NPT - 1));
  s_ = r_ * dphi_;
  m_ = (p.NPT - 1) / 2;
  height_ = p.PHITE - p.PT;
  point_ = {start_x, p.PHITE / 2, 0};
  normal_ = {0, 1, 0};
  yc_ = height_ / 2;
  lowest_x_ = highest_x_ = start_x;
}

// The count must match the points emitted, as it marks the last one. Position, edge angle and
// failure carry over from an earlier pass.
void PlateWriter::start(FileSave& pay, FileSave& fibre, int count, KeptPayRecords* kept) {
  pay_ = &pay;
  fibre_ = &fibre;
  kept_ = kept;
  pay_point_index_ = 1;
  pay_point_count_ = count;
}

void PlateWriter::emit_current() {
  lowest_x_ = std::min(lowest_x_, point_[0]);
  highest_x_ = std::max(highest_x_, point_[0]);
  if (pay_ != nullptr) plate_payout_point(point_, normal_);
}

void PlateWriter::edge_steps(float alpha) {
  const float advance = s_ * std::tan(alpha);
  for (int i = 0; i < m_; ++i) {
    phi_ += dphi_;
    const float c = std::cos(phi_);
    const float s = std::sin(phi_);
    point_ = {point_[0] + advance, r_ * c + yc_, r_ * s};
    normal_ = {0, c, s};
    emit_current();
  }
}

void PlateWriter::crossing(float alpha) {
  // The edge centre flips to the other edge; Z and the normal stay, as the face is flat.
  yc_ = -yc_;
  point_[1] = yc_;
  point_[0] += height_ * std::tan(alpha);
  emit_current();
}

void PlateWriter::circuit(float a1, float a2) {
  edge_steps(a1);
  crossing(a1);
  edge_steps(a1);
  edge_steps(a2);
  crossing(a2);
  edge_steps(a2);
}

void PlateWriter::half_circuit(float g) {
  edge_steps(g);
  crossing(g);
  edge_steps(g);
}

void PlateWriter::plate_payout_point(const std::array<float, 3>& pf,
                                     const std::array<float, 3>& vf) {
  const Vec3 p{pf[0], pf[1], pf[2]};
  const Vec3 v{vf[0], vf[1], vf[2]};
  double step = 0;
  Vec3 d{0, 0, 1};
  // The first and last points of a file keep the fixed +Z direction and a step of 0, so previous_
  // from an earlier pass is never used.
  if (pay_point_index_ != 1 && pay_point_index_ != pay_point_count_) {
    const Vec3 delta{p[0] - previous_[0], p[1] - previous_[1], p[2] - previous_[2]};
    step = std::sqrt(delta[0] * delta[0] + delta[1] * delta[1] + delta[2] * delta[2]);
    // A plate of no thickness puts edge points on one another: the fibre
    // keeps the direction it had.
    if (step > 0) direction_ = {delta[0] / step, delta[1] / step, delta[2] / step};
    d = direction_;
  }
  Vec3 eye = p;
  envelope_payout_point(eye, p, d, envelope_.end_x, envelope_.ellipse, envelope_.max_free_length);
  const double free_length =
      std::sqrt((eye[0] - p[0]) * (eye[0] - p[0]) + (eye[1] - p[1]) * (eye[1] - p[1]) +
                (eye[2] - p[2]) * (eye[2] - p[2]));
  int status = 0;
  // After a failure no more payout records are written, but fibre records still are.
  if (!failed_)
    write_emitted_pay_record(session_, *pay_, eye, p, d, v, free_length, step, status, kept_);
  if (status != 0) failed_ = true;

  static const auto record = EditFormat::compile("(I5,3F11.4,3F11.7)");
  (*record)(fibre_->buffer(), p[2] >= 0 ? kFrontElement : kRearElement, p[0], p[1], p[2], d[0],
            d[1], d[2]);
  fibre_->end_record();
  if (fibre_->failed()) failed_ = true;

  previous_ = p;
  ++pay_point_index_;
}

}  // namespace wyndra
