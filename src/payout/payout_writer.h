#pragma once

#include <array>
#include <string>
#include <string_view>

#include "mandrel/mandrel_state.h"
#include "payout/emitter_state.h"

namespace wyndra {

struct Session;
class FileSave;

// The circuit counts the payout's parameter record can hold (its I5 field).
inline constexpr int kMaxPayoutCircuits = 99999;
inline constexpr int kMinPayoutCircuits = -9999;

// The arguments of the payout header.
struct PayoutHeader {
  int no_passes = 0;
  double clearance = 0;
  float band_width = 0;
  float angt = 0;                   // winding angle carried for the NC output
  int point_count = -1;             // point records that follow; -1 = not stated
  std::string_view mandrel_name;    // trailing blanks are dropped, cut at 30
  int mesh_mandrel = 0;             // 1 = the fibre path header takes the mesh layout
  int type = 0;                     // payout type ID, 13..47 but 39, 44 and 45
  double circuit_fibre_length = 0;  // fibre length of one circuit, for the length and mass keys
  // The mass keys already in reapay_vars are the winding's own (a converted
  // payout scales its input's): they stay instead of being worked out from
  // the material data, and so do the material keys beside them.
  bool masses_given = false;
};

// Writes the payout header on pay (the type record, the parameter record, the
// header variables and the point count), after adding the version, length,
// material and mass keys to reapay_vars; raises NOELEM below 17 to 24. With
// fibre given (a fibre path file written beside the payout) it also writes
// that file's opening records, except for the types that have none.
// An invalid type shows message 232, logs it and writes nothing; so does a
// circuit count outside kMinPayoutCircuits..kMaxPayoutCircuits, with message
// 868, since its field would hold asterisks. A failed write shows message
// 29. Returns whether the header was written.
bool RHED(Session& session, FileSave& pay, const PayoutHeader& header, FileSave* fibre);

// Writes one point record: the fibre point, the direction and, for the types
// that carry it, the third vector; then the eye point, the free length (eye
// to fibre point) and the running length. A failed write shows message 29
// and sets status to -1; status is left alone otherwise. With kept given,
// the record's values as its text reads back go there too.
void write_pay_record(Session& session, FileSave& pay, const Vec3& eye, const Vec3& fibre,
                      const Vec3& direction, const Vec3& third, double running_length, int type,
                      int& status, KeptPayRecords* kept = nullptr);

// The fibre point, direction, eye and running length of the record that
// write_pay_record writes, as a list-directed read of its two lines takes
// them back, rounded to their fields without writing them for the usual
// magnitudes; text is the caller's room for the lines where they must be
// written and read. False when the lines would not read.
struct PayRecordValues {
  Vec3 fibre{};
  Vec3 direction{};
  Vec3 eye{};
  double running_length = 0;
};
bool pay_record_as_read(Session& session, std::string& text, const Vec3& eye, const Vec3& fibre,
                        const Vec3& direction, double running_length, int type,
                        PayRecordValues& read);

// The point emitter's layout of the same record: line 1 in fixed columns,
// "(3E13.5,6F11.7)", always with the third vector; line 2 as above but with
// the free length that the clearance mode gives. Status as write_pay_record.
// With kept given, the record's values as its text reads back go there too.
void write_emitted_pay_record(Session& session, FileSave& pay, const Vec3& eye, const Vec3& fibre,
                              const Vec3& direction, const Vec3& third, double free_length,
                              double running_length, int& status, KeptPayRecords* kept = nullptr);

// Annotation records, written from column 1: "ANR", a two-digit code and an
// optional text.
void write_annotation_record(FileSave& pay, std::string_view record);
void write_anr10_marker(FileSave& pay);
// "ANR05" with the number of point records of the following run, I10.10.
void write_run_length_annotation(Session& session, FileSave& pay, long long run_length);

// One line of an increments file (type 40): item number, feed rate and the
// six axis increments (mandrel, carriage, cross-feed, vertical, eye roll, eye
// yaw).
void write_increment_line(Session& session, FileSave& pay, int item, double feed,
                          const std::array<double, 6>& increments);

}  // namespace wyndra
