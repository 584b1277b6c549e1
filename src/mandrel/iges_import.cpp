/*
 * Turns the points of an IGES file into the mandrel's X,R profile or into a section file, and
 * writes a report about them. iges_point_import drives the run: the points are read into one list,
 * grouped into planes, listed, and then handed to the output that the search mode selects. Modes 3
 * and 4 leave their result in session.mandrel, while mode 1 writes sections.mnd and leaves those
 * tables alone. Report lines collect in one vector passed through the steps and are saved at the
 * end, so a step that gives up can still leave its reason there.
 */
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/edit_format.h"
#include "base/file_save.h"
#include "base/folder_paths.h"
#include "base/record_reader.h"
#include "base/session.h"
#include "base/text_editor.h"
#include "base/text_output.h"
#include "mandrel/iges_points.h"
#include "mandrel/list_reader.h"
#include "mandrel/mandrel_commands.h"

namespace wyndra {
namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kZeroPlane = 1e-5;
constexpr int kTooManyPoints = 68;  // "Too many mandrel points"
const char* const kSectionsFile = "sections.mnd";

struct SectionPoint {
  double x = 0, y = 0, z = 0;
  double key = 0;  // what the points are sorted by
};

// Selection sort on the key: the smallest remaining one swapped in, the
// earlier of equal keys first.
void sort_by_key(std::vector<SectionPoint>& points) {
  for (std::size_t i = 0; i < points.size(); ++i) {
    std::size_t smallest = i;
    for (std::size_t j = i + 1; j < points.size(); ++j)
      if (points[j].key < points[smallest].key) smallest = j;
    std::swap(points[i], points[smallest]);
  }
}

// Repeats carry the negative of their plane's group and so fail the comparison: this returns the
// points left after duplicate removal, in list order. The key stays 0 until the caller sets it.
std::vector<SectionPoint> points_of(const IgesPointList& list, const IgesPlane& plane) {
  std::vector<SectionPoint> points;
  for (const IgesPoint& p : list.records)
    if (p.coordinates_set == 1 && p.plane == plane.group) points.push_back({p.x, p.y, p.z, 0});
  return points;
}

// Needs the plane numbers from group_iges_planes: a negative one marks a removed repeat, 0 a point
// in no plane. N is the place in the list, so it skips a number where a directory entry got no
// coordinates.
void list_points(const IgesPointList& list, std::vector<std::string>& report) {
  static const auto format = EditFormat::compile("(I6,1X,3(G15.7,1X),A8,I4)");
  report.push_back("N,X,Y,Z,Level,Plane No");
  for (std::size_t i = 0; i < list.records.size(); ++i) {
    const IgesPoint& p = list.records[i];
    if (p.coordinates_set != 1) continue;
    std::string line;
    (*format)(line, static_cast<int>(i + 1), p.x, p.y, p.z, p.level, p.plane);
    report.push_back(std::move(line));
  }
}

// Modes 3 and 4: the points of the plane Z = 0 as the X,R profile.
void profile_from_zero_plane(Session& session, const IgesPointList& list,
                             const std::vector<IgesPlane>& planes, int search_mode,
                             std::vector<std::string>& report) {
  // In modes 3 and 4 the planes are grouped along Z, so a plane's value is its Z.
  const auto zero = std::find_if(planes.begin(), planes.end(), [](const IgesPlane& p) {
    return std::fabs(p.value) < kZeroPlane;
  });
  if (zero == planes.end()) {
    report.push_back("****ERROR***** no point data on Z=0 plane for Axisymmetric mandrel profile");
    return;
  }
  std::vector<SectionPoint> pairs;
  // Y becomes the radius and X the sort key. From (5,2), (1,-3) and (3,4), mode 3 keeps (3,4) and
  // (5,2), while mode 4 also keeps (1,-3) and puts it first.
  for (const SectionPoint& p : points_of(list, *zero))
    if (search_mode != 3 || p.y >= 0) pairs.push_back({p.x, p.y, 0, p.x});
  sort_by_key(pairs);
  MandrelState& m = session.mandrel;
  // Cleared before the size check, so that too many points leave an empty profile;
  // iges_import_command takes NOPNT above 0 as the sign of an import.
  m.envelope_count = 0;
  m.NOPNT = 0;
  if (pairs.size() > static_cast<std::size_t>(kMaxProfileRows)) {
    console_write_msg(session, kTooManyPoints);
    report.push_back("****ERROR***** more points on the Z=0 plane than a mandrel profile holds");
    return;
  }
  for (std::size_t i = 0; i < pairs.size(); ++i)
    m.MAN[i] = {static_cast<float>(pairs[i].x), static_cast<float>(pairs[i].y), 0, 0};
  m.NOPNT = static_cast<int>(pairs.size());
}

// Mode 1: every plane of two points or more as a section of "sections.mnd",
// its points in the order of their angle about the section's centroid,
// written from the largest angle down.
void write_sections(Session& session, const IgesPointList& list,
                    const std::vector<IgesPlane>& planes, std::vector<std::string>& report) {
  // A plane counts at least its first point, even after repeats are removed, so 0 here means that
  // there is no plane at all.
  int largest = 0;
  for (const IgesPlane& plane : planes) largest = std::max(largest, plane.count);
  if (largest <= 0) {
    report.push_back("****ERROR***** no points in sections");
    return;
  }
  std::vector<std::vector<SectionPoint>> sections;
  for (const IgesPlane& plane : planes) {
    std::vector<SectionPoint> points = points_of(list, plane);
    // A single point is its own centroid and has no angle to sort by.
    if (points.size() < 2) continue;
    double yc = 0, zc = 0;
    for (const SectionPoint& p : points) {
      yc += p.y;
      zc += p.z;
    }
    yc /= static_cast<double>(points.size());
    zc /= static_cast<double>(points.size());
    for (SectionPoint& p : points) {
      // The angle runs from the Y direction towards Z. atan2 gives -pi to pi, and the shift makes
      // it 0 to 2 pi: corners (y,z) of (1,1), (-1,1), (-1,-1) and (1,-1) about a centre at 0 get
      // 45, 135, 225 and 315 degrees, where the third would otherwise be -135 and sort first.
      p.key = std::atan2(p.z - zc, p.y - yc);
      if (p.key < 0) p.key += kTwoPi;
    }
    sort_by_key(points);
    sections.push_back(std::move(points));
  }
  // A file of no section would be a mandrel of nothing.
  if (sections.empty()) {
    report.push_back("****ERROR***** no plane holds two points: sections.mnd not written");
    text_window_write(session, "No IGES plane holds two points: sections.mnd not written");
    return;
  }
  FileSave out(session);
  if (!out.open(kSectionsFile)) {
    text_window_write(session, std::string("Error opening ") + kSectionsFile);
    return;
  }
  // The header counts the sections written, so that it agrees with them.
  static const auto integer = EditFormat::compile("(I0)");
  static const auto point = EditFormat::compile("(I0,3(1X,G0))");
  out.write_record("SECTION");
  out.write_record("1");
  (*integer)(out.buffer(), static_cast<int>(sections.size()));
  out.end_record();
  (*integer)(out.buffer(), static_cast<int>(sections.front().size()));
  // The header has one point count, taken from the first section; iges_sections_to_mnd reports
  // planes whose counts differ.
  out.end_record();
  // The number written falls with the angle: a section of four points is written 4, 3, 2, 1.
  // Counting k down to 1 and indexing with k - 1 keeps the unsigned counter from wrapping below 0.
  for (const auto& section : sections)
    for (std::size_t k = section.size(); k >= 1; --k) {
      const SectionPoint& p = section[k - 1];
      (*point)(out.buffer(), static_cast<int>(k), p.x, p.y, p.z);
      out.end_record();
    }
  if (!out.commit()) {
    text_window_write(session, std::string("Error writing ") + kSectionsFile);
    return;
  }
  text_window_write(session, "mandrel file sections.mnd created");
}

void iges_sections_to_mnd(Session& session, IgesPointList& list, int search_mode,
                          std::vector<std::string>& report) {
  // Grouping comes first because the listing and both outputs rely on the plane marks it sets in
  // the list. A difference in counts is only reported; the run goes on.
  const std::vector<IgesPlane> planes = group_iges_planes(list, search_mode, report);
  if (search_mode == 1 && planes.size() > 1) {
    const auto [fewest, most] = std::minmax_element(
        planes.begin(), planes.end(),
        [](const IgesPlane& a, const IgesPlane& b) { return a.count < b.count; });
    if (fewest->count != most->count) {
      report.push_back("****ERROR **** Sections have a different number of points");
      report.push_back("A valid mandrel will not be created");
      report.push_back("Correct the CAD used for the IGES creation");
    }
  }
  list_points(list, report);
  if (search_mode == 3 || search_mode == 4)
    profile_from_zero_plane(session, list, planes, search_mode, report);
  else if (search_mode == 1)
    write_sections(session, list, planes, report);
  else
    report.push_back("****ERROR***** no points in sections");
}

}  // namespace

// status ends as 0, or as -1 when the report cannot be opened or saved, or the IGES file cannot be
// opened or read. It says nothing about whether points were found. The report is opened first, so
// without it the mandrel stays untouched.
void iges_point_import(Session& session, const std::string& file_name,
                       const std::string& report_name, int search_mode, int& status) {
  status = 0;
  FileSave report_file(session);
  if (!report_file.open(report_name)) {
    status = -1;
    return;
  }
  std::vector<std::string> report;
  RecordReader iges;
  if (iges.open(find_file_ignoring_case("", file_name).value_or(file_name))) {
    IgesPointList list;
    RecordLines lines(iges);
    read_iges_points(lines, list, report, status);
    // The reader stops in the same way at the end of the file and at a failed read, so the line
    // source has to be asked which it was. Points read before the failure are still converted.
    if (lines.failed()) status = -1;
    iges.close();
    if (list.dropped > 0)
      text_window_write(session, "IGES points dropped, coordinates not numbers: " +
                                     std::to_string(list.dropped) + " (see " + report_name + ")");
    iges_sections_to_mnd(session, list, search_mode, report);
  } else {
    status = -1;
  }
  // Reached also when the IGES file did not open, which leaves a report without lines.
  for (const std::string& line : report) report_file.write_record(line);
  if (!report_file.commit()) status = -1;
  view_in_text_editor(session, report_name);
}

}  // namespace wyndra
