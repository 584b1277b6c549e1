/*
 * Collects the point entities from the fixed-column records of an IGES file and sorts them into
 * planes. A point arrives in two parts: a D record gives its level and visibility, a later P
 * record its coordinates, and the directory number joins them through the list's index. Records
 * without coordinates stay in the list but are passed over when planes are formed. Grouping then
 * works on the finished list, marking points with a plane number and repeats with its negative.
 * Both steps add their findings to the caller's report.
 */
#include "mandrel/iges_points.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <iterator>
#include <new>
#include <optional>

#include "base/edit_format.h"
#include "base/fixed_fields.h"
#include "base/log_record.h"

namespace wyndra {
namespace {

constexpr std::size_t kRecordLength = 80;
constexpr std::size_t kParameterColumns = 64;  // the parameter text of a P record
constexpr int kPoint = 116;
constexpr int kProperty = 406;
// Points left over once this many planes exist keep plane 0 and belong to none.
constexpr int kMostPlanes = 100;
constexpr double kPlaneTolerance = 1e-5;
// Compared with a squared distance: 1e-10 means points closer than 1e-5, the same measure as the
// plane tolerance.
constexpr double kRepeatTolerance2 = 1e-10;

std::size_t significant_length(std::string_view line) {
  const std::size_t last = line.find_last_not_of(' ');
  return last == std::string_view::npos ? 0 : last + 1;
}

// The letter stands in column 73, index 72. A shorter record gives a blank, which matches no
// section.
char section_letter(std::string_view record) {
  return record.size() > 72 ? record[72] : ' ';
}

// A fixed integer field, or nullopt when it does not read or leaves int.
std::optional<int> int_field(std::string_view record, int column, int width) {
  // Columns count from 1 as in the IGES format, so column 33 is index 32 of the text.
  const auto value = read_int_field(record, column, width);
  if (!value || *value < INT_MIN || *value > INT_MAX) return std::nullopt;
  return static_cast<int>(*value);
}

// The parameter fields after the entity type, each ended by the next "," or
// ";"; after a ";" there are none.
class ParameterFields {
 public:
  explicit ParameterFields(std::string_view text) : text_(text) {}
  // The next field; nullopt when the parameters have ended.
  std::optional<std::string_view> next() {
    // A position equal to the size is still valid: "1.," yields "1." and then one empty field.
    // Only size + 1, set when no delimiter is left, lies past the end.
    if (ended_ || position_ > text_.size()) return std::nullopt;
    const std::size_t end = text_.find_first_of(",;", position_);
    const std::string_view field = text_.substr(
        position_, end == std::string_view::npos ? std::string_view::npos : end - position_);
    if (end == std::string_view::npos || text_[end] == ';') ended_ = true;
    position_ = end == std::string_view::npos ? text_.size() + 1 : end + 1;
    return field;
  }

 private:
  std::string_view text_;
  std::size_t position_ = 0;
  bool ended_ = false;
};

// A coordinate of a point's parameters: 0 for an empty or absent field, as
// IGES defaults it; nullopt for one that is no finite number, which would
// put the point somewhere else.
std::optional<double> coordinate(std::optional<std::string_view> field) {
  if (!field || field->find_first_not_of(' ') == std::string_view::npos) return 0.0;
  double value = 0;
  if (parse_free_form(*field, value) != ReadStatus::ok || !std::isfinite(value))
    return std::nullopt;
  return value;
}

// The plane number printed is the place in the vector, not the group stored in the points. Planes
// found at 5 and then 1 have groups 1 and 2, but after sorting the summary shows value 1 as plane
// 1.
void report_summary(std::vector<std::string>& report, const std::vector<IgesPlane>& planes,
                    int axis, std::string_view when) {
  report.emplace_back();
  report.push_back("Points/Planes Summary, ***" + std::string(when) +
                   "*** duplicate points removed");
  report.push_back(list_directed_record("Plane Type (X=1 Y=2,Z=3) is:", {axis}));
  report.push_back("Plane No, Plane Value, No Points In Planes");
  for (std::size_t p = 0; p < planes.size(); ++p)
    report.push_back(
        list_directed_record("", {static_cast<int>(p + 1), planes[p].value, planes[p].count}));
}

double along(const IgesPoint& point, int axis) {
  return axis == 1 ? point.x : axis == 2 ? point.y : point.z;
}

}  // namespace

int IgesPointList::find(int directory) const {
  const auto found = by_directory.find(directory);
  return found == by_directory.end() ? -1 : found->second;
}

// A failed reserve leaves the records as they were, so capacity is doubled only after it succeeds
// and the list stays usable.
bool IgesPointList::make_room() {
  if (records.size() < capacity) return true;
  try {
    records.reserve(2 * capacity);
    capacity *= 2;
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// Hands back an index rather than a reference, because later growth may move the records.
void iges_new_point(IgesPointList& list, int& index) {
  list.records.emplace_back();
  index = static_cast<int>(list.records.size()) - 1;
}

// The counter belongs to the caller, so problems are numbered through the whole read. With a
// line_length of 1 or less, only the message is reported.
void iges_log_line(std::vector<std::string>& report, int& counter, std::string_view message,
                   std::string_view line, int line_length) {
  ++counter;
  static const auto problem = EditFormat::compile("('iges err count ',I0,1X,A)");
  static const auto record = EditFormat::compile("('iges line: ',A80)");
  std::string text;
  (*problem)(text, counter, message.substr(0, significant_length(message)));
  report.push_back(std::move(text));
  if (line_length <= 1) return;
  text.clear();
  (*record)(text, line.substr(0, static_cast<std::size_t>(line_length)));
  report.push_back(std::move(text));
}

// status is written only when the list cannot grow. A short record or a bad parameter record costs
// just itself, while a broken directory entry ends the read; in either case the points already
// gathered stay in the list.
void read_iges_points(LineSource& lines, IgesPointList& list, std::vector<std::string>& report,
                      int& status) {
  int problems = 0;
  const auto log = [&](std::string_view message, std::string_view line) {
    iges_log_line(report, problems, message, line, static_cast<int>(significant_length(line)));
  };
  // A record's place in the list, appending one when none has the number.
  const auto record_for = [&](int directory, int& index) {
    // Numbers below 1 are no key: each such call appends a separate record that the index does not
    // know, so unrelated points cannot merge.
    index = directory >= 1 ? list.find(directory) : -1;
    if (index >= 0) return true;
    if (!list.make_room()) return false;
    iges_new_point(list, index);
    list.records[static_cast<std::size_t>(index)].directory = directory;
    if (directory >= 1) list.by_directory.emplace(directory, index);
    return true;
  };
  const auto cannot_grow = [&](std::string_view line) {
    log("**dublicate directory entries?**", line);
    status = -1;
  };

  for (;;) {
    const auto read = lines.next_line();
    if (!read) return;
    const std::string_view line = read->substr(0, kRecordLength);
    // The sequence number is right-justified in columns 74 to 80, so a complete record ends in a
    // digit, and a blank or missing last column means that it was cut short.
    if (significant_length(line) < kRecordLength) {
      log("**short record**", line);
      continue;
    }
    const char letter = section_letter(line);
    if (letter == 'D') {
      const auto type = int_field(line, 1, 8);
      if (!type) {
        log("**Invalid Integer for entity type**", line);
        return;
      }
      // Only the first line of another entity's pair is passed over here. The second repeats the
      // type in its first eight columns and is skipped on the next turn.
      if (*type != kPoint && *type != kProperty) continue;
      // This number is what the P records point back to. Without it the entry is not stored,
      // though its second line is still checked.
      const int sequence = int_field(line, 74, 7).value_or(0);
      const int level = int_field(line, 33, 8).value_or(0);
      const auto blank_status = int_field(line, 65, 2);
      if (sequence > 0) {
        int index = 0;
        if (!record_for(sequence, index)) return cannot_grow(line);
        IgesPoint& point = list.records[static_cast<std::size_t>(index)];
        // A positive level keeps its eight columns as text; zero, a negative or an unreadable one
        // becomes a 0 of the same width.
        point.level = level > 0 ? std::string(line.substr(32, 8)) : "       0";
        point.visible = blank_status && *blank_status == 0 ? 1 : 0;
      }
      const auto second = lines.next_line();
      if (!second) continue;
      const std::string_view entry = second->substr(0, kRecordLength);
      if (section_letter(entry) != 'D') {
        log("**error for directory entry read**", entry);
        return;
      }
      // An unreadable type is nullopt and differs from the first line's, so it ends the read as
      // well.
      if (int_field(entry, 1, 8) != type) {
        log("**second directory line entity type not matching**", entry);
        return;
      }
      continue;
    }
    if (letter != 'P') continue;

    const std::string_view parameters = line.substr(0, kParameterColumns);
    // The ";" is looked for only when there is no comma, as in an entity whose type is its sole
    // parameter.
    std::size_t first = parameters.find(',');
    if (first == std::string_view::npos) first = parameters.find(';');
    if (first == std::string_view::npos) {
      log("**param data with no deliminators**", line);
      continue;
    }
    // A type that does not read (the continuation of another entity's
    // parameters) is no point.
    int type = 0;
    if (parse_free_form(parameters.substr(0, first), type) != ReadStatus::ok || type != kPoint)
      continue;
    const int back_pointer = int_field(line, 65, 8).value_or(0);
    ParameterFields fields(parameters.substr(first + 1));
    // A braced list is evaluated from left to right, so the three calls take X, Y and Z in turn.
    // "116,1.5,,2.;" gives 1.5, 0 and 2.
    const std::optional<double> xyz[] = {coordinate(fields.next()), coordinate(fields.next()),
                                         coordinate(fields.next())};
    const auto unread = std::find(std::begin(xyz), std::end(xyz), std::nullopt);
    if (unread != std::end(xyz)) {
      // The offset of the first unreadable coordinate, 0 to 2, picks the letter X, Y or Z.
      const char axis = static_cast<char>('X' + (unread - std::begin(xyz)));
      log(std::string("**point dropped, its ") + axis + " is not a number**", line);
      ++list.dropped;
      continue;
    }
    const double x = *xyz[0];
    const double y = *xyz[1];
    const double z = *xyz[2];

    // The back pointer normally finds the record made by the directory entry. When it does not,
    // the fields after the coordinates are tried, and these must all be in this record, hence the
    // need for a ";".
    int index = list.find(back_pointer);
    if (index < 0) {
      if (parameters.find(';') == std::string_view::npos) {
        log("**param data with no terminator**", line);
        continue;
      }
      // Reading stops at the first empty or unreadable field. "116,1,2,3,0,0,0,7;" gives 0, 0, 0,
      // 7, so the point joins directory 7 if that is known. The fifth field is tried next, and
      // failing both the point gets a record of its own.
      int pointers[5] = {};
      for (int& value : pointers) {
        const auto field = fields.next();
        if (!field || field->find_first_not_of(' ') == std::string_view::npos ||
            parse_free_form(*field, value) != ReadStatus::ok)
          break;
      }
      if (pointers[3] >= 1 && list.find(pointers[3]) >= 0)
        index = list.find(pointers[3]);
      else if (pointers[4] > 0 && list.find(pointers[4]) >= 0)
        index = list.find(pointers[4]);
      else if (!record_for(0, index))
        return cannot_grow(line);
    }
    // A further P record for the same directory number overwrites the coordinates and adds no
    // second point.
    IgesPoint& point = list.records[static_cast<std::size_t>(index)];
    point.x = x;
    point.y = y;
    point.z = z;
    point.coordinates_set = 1;
  }
}

std::vector<IgesPlane> group_iges_planes(IgesPointList& list, int search_mode,
                                         std::vector<std::string>& report) {
  // Mode 2 groups along Y, modes 3 and 4 along Z, any other along X.
  const int axis = search_mode == 2 ? 2 : (search_mode == 3 || search_mode == 4) ? 3 : 1;
  auto& points = list.records;
  for (IgesPoint& point : points) point.plane = 0;
  std::vector<IgesPlane> planes;
  for (int p = 1; p <= kMostPlanes; ++p) {
    std::size_t first = 0;
    while (first < points.size() &&
           !(points[first].coordinates_set == 1 && points[first].plane == 0))
      ++first;
    if (first == points.size()) break;
    // The first free point fixes the plane's value, and the others are measured from it, not from
    // each other, so a plane cannot drift: of 0, 0.000008 and 0.000016, the third opens a new
    // plane.
    IgesPlane plane{along(points[first], axis), 1, p};
    points[first].plane = p;
    for (std::size_t i = first + 1; i < points.size(); ++i) {
      IgesPoint& point = points[i];
      if (point.coordinates_set == 1 && point.plane == 0 &&
          std::fabs(along(point, axis) - plane.value) < kPlaneTolerance) {
        point.plane = p;
        ++plane.count;
      }
    }
    planes.push_back(plane);
  }
  report_summary(report, planes, axis, "before");

  for (IgesPlane& plane : planes) {
    // Repeats are looked for within one plane, and the earliest point in the list stays. A repeat
    // in group 2 becomes -2, which takes it out of later comparisons and out of the output, yet
    // still shows where it was.
    for (std::size_t r = 0; r < points.size(); ++r) {
      if (points[r].plane != plane.group) continue;
      for (std::size_t i = r + 1; i < points.size(); ++i) {
        IgesPoint& point = points[i];
        if (point.plane != plane.group) continue;
        const double dx = point.x - points[r].x;
        const double dy = point.y - points[r].y;
        const double dz = point.z - points[r].z;
        if (dx * dx + dy * dy + dz * dz < kRepeatTolerance2) {
          point.plane = -plane.group;
          --plane.count;
        }
      }
    }
  }
  // Rising values give the sections their order in the file. The points are not renumbered, so
  // each plane must keep its group when it moves, or its points could no longer be found.
  for (std::size_t i = 0; i < planes.size(); ++i) {
    std::size_t smallest = i;
    for (std::size_t j = i + 1; j < planes.size(); ++j)
      if (planes[j].value < planes[smallest].value) smallest = j;
    std::swap(planes[i], planes[smallest]);
  }
  report_summary(report, planes, axis, "after");
  return planes;
}

}  // namespace wyndra
