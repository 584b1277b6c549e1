/*
 * Builds a comma-separated table, one row a point, through a FileSave held in the session's
 * kinematics state. Point 1 opens the table and later points add to it; finish_dump_csv has to
 * follow the last point, since only it commits the rows.
 */
#include "post/kinematics/kinematics_dump.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "base/edit_format.h"
#include "base/file_save.h"
#include "base/session.h"
#include "base/text_output.h"
#include "post/kinematics/kinematics_math.h"

namespace wyndra {
namespace {

constexpr const char* kDumpName = "dump.csv";
constexpr std::string_view kHeader =
    " l1,rot1,rot2,rot3,xm1,xm2,xm3,xp1,xp2,xp3,fp1,fp2,fp3,fd1,fd2,fd3,n1,n2,n3,v1,v2,v3";
constexpr std::size_t kRecordLength = 512;

bool open_table(Session& session) {
  auto& k = session.post.kinematics;
  auto table = std::make_shared<FileSave>(session);
  // Dropped before the open, so that a failed open leaves dump_file null and the later points are
  // skipped instead of being added to the previous table.
  k.dump_file.reset();
  if (!table->open(kDumpName)) {
    text_window_write(session, "dump.csv cannot be opened: no kinematics table for this file");
    return false;
  }
  table->write_record(kHeader);
  k.dump_file = std::move(table);
  return true;
}

}  // namespace

void write_dump_csv(Session& session, int point_index, const Vec3& angles, const Vec3& positions,
                    const Vec3& eye, const Vec3& contact, const Vec3& direction,
                    const Vec3& normal) {
  auto& k = session.post.kinematics;
  if (k.dump_kinematics == 0) return;
  if (point_index == 1 && !open_table(session)) return;
  if (!k.dump_file) return;

  static const std::optional<EditFormat> index_format = EditFormat::compile("(i6,a1)");
  static const std::optional<EditFormat> length_format = EditFormat::compile("(3(f8.3,a1))");
  static const std::optional<EditFormat> unit_format = EditFormat::compile("(3(f8.5,a1))");
  std::string row;
  (*index_format)(row, point_index, ",");
  const auto group = [&row](const EditFormat& format, const Vec3& v) {
    format(row, v[0], ",", v[1], ",", v[2], ",");
  };
  group(*length_format, angles);
  group(*length_format, positions);
  group(*length_format, eye);
  group(*length_format, contact);
  group(*unit_format, direction);
  group(*unit_format, normal);
  // Fills v1 to v3: normal (0,0,1) with direction (1,0,0) gives (0,1,0).
  group(*unit_format, kinematics::cross(normal, direction));
  // The fixed-width fields are padded with blanks; all go, then one returns in front as in the
  // header: "     1,  12.500," becomes " 1,12.500,".
  row.erase(std::remove(row.begin(), row.end(), ' '), row.end());
  row.insert(row.begin(), ' ');
  if (row.size() > kRecordLength) row.resize(kRecordLength);
  k.dump_file->write_record(row);
}

bool finish_dump_csv(Session& session) {
  auto& k = session.post.kinematics;
  if (!k.dump_file) return true;
  // Taken out of the state before the commit, so no table stays open whether the save succeeds or
  // fails, and a second call returns true.
  const std::shared_ptr<FileSave> table = std::move(k.dump_file);
  k.dump_file.reset();
  if (table->commit()) return true;
  text_window_write(session, "dump.csv cannot be written: the earlier kinematics table is kept");
  return false;
}

}  // namespace wyndra
