/*
 * Writes the session's fibre path as a text file of fixed-width records and, for some winding
 * types, offers a second copy that runs the path backwards. write_fib_file settles the name, fixes
 * the type code and calls write_one, which opens a FileSave, lets FibreWrite fill it and commits
 * it. On a mesh mandrel the file holds the circuits one after another, with normals; otherwise it
 * holds the last circuit alone, without them. The session's winding_type and fibre_file_name are
 * updated along the way.
 */
#include <algorithm>
#include <optional>
#include <string>

#include "base/edit_format.h"
#include "base/file_save.h"
#include "base/folder_paths.h"
#include "base/header_variables.h"
#include "base/question_dialog.h"
#include "base/select_file.h"
#include "base/session.h"
#include "base/vector_math.h"
#include "base/warnings.h"
#include "path/fibre_path_file.h"
#include "path/patch_mesh.h"
#include "path/path_tool_support.h"

namespace wyndra {
namespace {

constexpr int kNameCapacity = 30;
constexpr int kMsgNotWritten = 24;   // "Fibre Data Not Written"
constexpr int kMsgCannotWrite = 25;  // "Unable To Write To .FIB File"
constexpr int kMsgReverseCopy = 776;
constexpr int kYes = 1;

struct FibreFormats {
  EditFormat type;
  EditFormat name;
  EditFormat one_count;
  EditFormat two_counts;
  EditFormat point;
};

// The records of the file: the list-directed counts as gfortran writes them
// (a field of 12 per integer).
const FibreFormats& formats() {
  // Compiled once, on the first call. The initialisers must keep the order of the fields: all five
  // have the same type, so a swap would still compile and only spoil the file.
  static const FibreFormats f{*EditFormat::compile("(T2,I5)"), *EditFormat::compile("(1X,A)"),
                              *EditFormat::compile("(I12)"), *EditFormat::compile("(2I12)"),
                              *EditFormat::compile("(I5,3E19.11,6E19.11)")};
  return f;
}

// Strips spaces only, not tabs. A text of nothing but spaces comes back empty, which write_one
// refuses as a name.
std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The code of record 1, which also becomes winding_type: the type the
// payout header asks for, 41 on a two-duct section mandrel, 15 stored as 44
// and 13 as 45.
int record_type_code(Session& session) {
  // A reference, so the code settled here stays in the session even when the save fails
  // afterwards.
  int& type = session.program.winding_type;
  int found = 0;
  int asked = 0;
  get_reapay_var(session, "IFTYPE", found, asked);
  if (found == 0) type = asked;
  const MandrelState& m = session.mandrel;
  // This test comes first and overrides the type asked for. A type of 13 leaves as 45, for which
  // write_fib_file offers the reversed copy; 15 leaves as 44, for which it does not.
  if (m.mesh_mandrel == 1 && m.spine_mandrel == 0 && m.duct_count == 2)
    type = 41;
  else if (type == 15)
    type = 44;
  else if (type == 13)
    type = 45;
  return type;
}

class FibreWrite {
 public:
  FibreWrite(Session& session, FileSave& file, int type)
      : session_(session), file_(file), type_(type), mesh_(session.mandrel.mesh_mandrel == 1) {}

  void write(bool reversed);

 private:
  // The values must match the format in number and order. Records reach the file in the order of
  // these calls.
  void record(const EditFormat& format, auto... values) {
    format(file_.buffer(), values...);
    file_.end_record();
  }
  void point(int element, const Vec3& p, const Vec3& d, const Vec3& n) {
    // One format serves both layouts, since a Fortran format stops where the values run out. With
    // normals a record is 5 + 9 * 19 = 176 characters wide, without them 5 + 6 * 19 = 119.
    if (mesh_)
      record(formats().point, element, p[0], p[1], p[2], d[0], d[1], d[2], n[0], n[1], n[2]);
    else
      record(formats().point, element, p[0], p[1], p[2], d[0], d[1], d[2]);
  }
  const Vec3& xyz(int i) const { return session_.payout.path_xyz[static_cast<std::size_t>(i)]; }
  int element(int i) const { return session_.payout.path_element[static_cast<std::size_t>(i)]; }
  void circuit(int k, bool reversed);
  void forward_points(int k);
  void reversed_points(int k);

  Session& session_;
  FileSave& file_;
  int type_;
  // Fixed at construction; it selects the header layout in write and the normals in point, which
  // have to agree.
  bool mesh_;
};

void FibreWrite::write(bool reversed) {
  record(formats().type, type_);
  record(formats().name, trimmed(session_.mandrel.mandrel_file_name));
  // The clamp keeps the index into circuit_table within its capacity.
  const int count = std::clamp(session_.payout.path_count, 0, kCircuitCapacity);
  if (mesh_) {
    record(formats().one_count, count);
    for (int k = 1; k <= count; ++k) {
      record(formats().one_count, k);
      record(formats().one_count, session_.payout.circuit_table[static_cast<std::size_t>(k)].count);
      circuit(k, reversed);
    }
  } else {
    record(formats().two_counts, session_.mandrel.NOELEM,
           session_.payout.circuit_table[static_cast<std::size_t>(count)].count);
    if (count >= 1) circuit(count, reversed);
  }
}

void FibreWrite::circuit(int k, bool reversed) {
  const CircuitRecord& c = session_.payout.circuit_table[static_cast<std::size_t>(k)];
  // Points are numbered from 1. This check keeps the loops of both point writers inside the path
  // arrays, so they do no checking of their own.
  if (c.count < 1 || c.first < 1 || c.first + c.count - 1 > kPathCapacity) return;
  if (reversed)
    reversed_points(k);
  else
    forward_points(k);
}

void FibreWrite::forward_points(int k) {
  const CircuitRecord& c = session_.payout.circuit_table[static_cast<std::size_t>(k)];
  for (int i = c.first; i < c.first + c.count; ++i) {
    // The first point has no predecessor to take a direction from, so the stored start direction
    // of the circuit is used.
    const Vec3 d = i == c.first ? session_.payout.circuit_start_dir[static_cast<std::size_t>(k)]
                                : vec::unit(vec::sub(xyz(i), xyz(i - 1)));
    point(element(i), xyz(i), d, session_.payout.path_normal[static_cast<std::size_t>(i)]);
  }
}

// The path from its last point to its first: each point with the patch the
// reversed path enters there and the direction from the point written
// before it.
void FibreWrite::reversed_points(int k) {
  const CircuitRecord& c = session_.payout.circuit_table[static_cast<std::size_t>(k)];
  const int first = c.first;
  const int last = c.first + c.count - 1;
  // With first 11 and count 3 the points go out as 13, 12, 11. Point 13 carries the patch of point
  // 12, and point 12 that of point 11.
  for (int i = last; i >= first; --i) {
    int entered = 0;
    // The first point has no earlier patch to borrow, so the one across its edge is looked up; 0
    // is written if no edge is found.
    if (i > first) {
      entered = element(i - 1);
    } else if (Edge edge{}; find_crossed_edge(session_, edge, first)) {
      entered = patch_across_edge(session_, edge, element(first));
    }
    Vec3 d{};
    if (i < last) {
      d = vec::unit(vec::sub(xyz(i), xyz(i + 1)));
    } else {
      // The start direction: back along the path, in the plane of the patch
      // it enters.
      d = last > first
              ? vec::sub(xyz(last - 1), xyz(last))
              : vec::scale(session_.payout.circuit_start_dir[static_cast<std::size_t>(k)], -1.0);
      // Removes the part of d along the patch normal. This must come before the scaling to unit
      // length, as the projection shortens d.
      if (entered != 0) {
        const Vec3 n = patch_normal(session_, patch_number(entered));
        d = vec::sub(d, vec::scale(n, vec::dot(d, n)));
      }
      d = vec::unit(d);
    }
    point(entered, xyz(i), d, session_.payout.path_normal[static_cast<std::size_t>(i)]);
  }
}

// Saves the path as name; saved is then the name on disk (an earlier file
// in other letters keeps its spelling).
bool write_one(Session& session, const std::string& name, int type, bool reversed,
               std::string& saved) {
  // Each failure returns false with saved untouched; it is set only after the commit has
  // succeeded.
  if (name.empty() || !is_bare_name(name)) return false;
  FileSave file(session);
  if (!file.open(name)) return false;
  FibreWrite(session, file, type).write(reversed);
  if (!file.commit()) return false;
  saved = name_on_disk(file, name);
  return true;
}

// The reversed copy's name: up to the first "." of the name, then "RV.fib".
std::string reversed_name(const std::string& name) {
  // "tube.fib" gives "tubeRV.fib", and so does "tube": without a dot, find returns npos and the
  // min falls back to the full length.
  return name.substr(0, std::min(name.find('.'), name.size())) + "RV.fib";
}

}  // namespace

// status ends as 0 or -1. It is also -1 when only the reversed copy fails, although the forward
// file is then already saved.
void write_fib_file(Session& session, int ask, int& status) {
  status = 0;
  ProgramState& program = session.program;
  if (ask == 1) {
    int length = static_cast<int>(program.fibre_file_name.size());
    int chosen = 0;
    select_file(session, kFibreFileKind, 0, program.fibre_file_name, kNameCapacity, length, ".FIB",
                1, chosen);
    if (chosen < 0) {
      warning_box_by_number(session, kMsgNotWritten);
      status = -1;
      return;
    }
  }
  std::string name;
  // Taken after the file selection, so cancelling there leaves winding_type alone. Both copies get
  // this same code.
  const int type = record_type_code(session);
  if (!write_one(session, trimmed(program.fibre_file_name), type, false, name)) {
    file_warning_box(session, kMsgCannotWrite, trimmed(program.fibre_file_name));
    status = -1;
    return;
  }
  program.fibre_file_name = name;
  if (type != 47 && type != 45 && type != 13) return;
  int answer = 0;
  ask_yes_no(session, kMsgReverseCopy, answer, 0);
  if (answer != kYes) return;
  program.fibre_file_name = reversed_name(name);
  std::string reversed;
  const bool written = write_one(session, program.fibre_file_name, type, true, reversed);
  // The forward file becomes the current one again, whether or not the reversed copy was written.
  program.fibre_file_name = name;
  if (!written) {
    file_warning_box(session, kMsgCannotWrite, reversed_name(name));
    status = -1;
  }
}

}  // namespace wyndra
