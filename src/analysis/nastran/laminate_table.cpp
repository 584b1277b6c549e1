/*
 * Writes a CSV named after the Nastran deck with the laminate stack at each grid position, if the
 * user wants one. offer_laminate_table asks, opens the file and picks a layout; write_rows then
 * fetches each position through dNODPT and takes the plies from the thickness tables at its x. The
 * alternative layout first reads a point file in place of the node table, so the rows are made
 * from those points. The node count is 0 once the rows are written, so callers must be done with
 * the nodes by then.
 */
#include "analysis/nastran/laminate_table.h"

#include <algorithm>
#include <cmath>

#include "analysis/shell_start_file.h"
#include "base/edit_format.h"
#include "base/file_save.h"
#include "base/question_dialog.h"
#include "base/rounding.h"
#include "base/session.h"
#include "base/text_output.h"
#include "base/warnings.h"
#include "graphics/tools3d/tools3d.h"
#include "mandrel/point_database.h"

namespace wyndra {
namespace {

constexpr int kMsgCreateTable = 533;  // "Create _P_LAM file?"
constexpr int kMsgRetry = 770;        // "Error creating file. Check Text Window. Retry?"
constexpr int kMsgAlternative = 774;  // "Use alternative (devt) PLAM format"
constexpr int kMsgWriteError = 867;   // "Error writing file >"
constexpr int kYes = 1;
constexpr double kSameX = 1e-5;
constexpr float kThinLaminate = 1e-5f;

// Reads the point file of the alternative layout in place of the node table
// and gives its frame; false when the cloud-point reader reports a failure.
bool read_laminate_points(Session& session, PointFileFrame& frame) {
  int status = 0;
  read_csv_frame(session, 0, status);
  if (status != 0) return false;
  const CsvFrame& read = session.graphics.gl3d.tools.csv_frame;
  frame.origin = read.origin;
  frame.axes = read.axes;
  frame.scale = read.scale;
  return true;
}

// Numbers as list-free output writes them: reals of the mandrel in double
// precision, ply values in single.
std::string g0(double value) {
  // A number that does not format leaves its field empty, and the commas still keep the columns in
  // place.
  return format_real("(G0)", value).value_or("");
}
std::string g0(float value) {
  return format_real("(G0.9)", value).value_or("");
}
std::string g0(int value) {
  return format_int("(I0)", value).value_or("");
}

void write_headers(FileSave& out, std::size_t tables, bool alternative) {
  std::string names =
      alternative ? "PID,Location.x,Location.y,Location.z" : "Location.x,Location.y,Location.z";
  std::string units = alternative ? "dimensionless,length,length,length" : "length,length,length";
  // Two plies to a table, for the plus and the minus angle: two tables give numbers 1 to 4, with 1
  // and 2 from the first.
  for (std::size_t k = 1; k <= 2 * tables; ++k) {
    const std::string n = std::to_string(k);
    names += ",thickness" + n + ",angle" + n;
    units += ",length,dimensionless";
    if (alternative) {
      names += ",MateID" + n;
      units += ",dimensionless";
    }
  }
  out.write_record(names);
  out.write_record(units);
}

// A row for each grid of the deck (each point of the point file, numbered
// from 1 as read), the plies worked out again only where x moves on.
void write_rows(Session& session, FileSave& out, const std::vector<ThicknessTable>& tables,
                const PointFileFrame* frame) {
  std::vector<std::optional<TablePly>> plies;
  double previous_x = 0;
  std::vector<int> positions;
  if (frame)
    for (int n = 1; n <= session.mandrel.IPTOT; ++n) positions.push_back(n);
  else
    positions = mandrel_grid_ids(session.mandrel);
  // Needed because a first node at x = 0 would equal the starting previous_x and find plies still
  // empty.
  bool first = true;
  for (int n : positions) {
    Vec3 p{};
    double value = 0;
    dNODPT(session, n, p, value);
    if (first || std::fabs(p[0] - previous_x) > kSameX)
      plies = plies_at(tables, static_cast<float>(p[0]));
    previous_x = p[0];
    first = false;

    std::string row;
    Vec3 at = p;
    if (frame) {
      // Divides by the scale, projects on axis k and subtracts the origin. With axis (1, 0, 0),
      // scale 2 and origin 5, a point at x = 30 gives 30 / 2 - 5 = 10. The plies above were looked
      // up with the x from before this step.
      for (int k = 0; k < 3; ++k) {
        const auto column = static_cast<std::size_t>(3 * k);
        at[static_cast<std::size_t>(k)] = 0;
        for (std::size_t j = 0; j < 3; ++j)
          at[static_cast<std::size_t>(k)] += frame->axes[column + j] * (p[j] / frame->scale[j]);
        at[static_cast<std::size_t>(k)] -= frame->origin[static_cast<std::size_t>(k)];
      }
      row = g0(nint(value)) + ",";
    }
    row += g0(at[0]) + "," + g0(at[1]) + "," + g0(at[2]);
    float sum = 0;
    for (std::size_t i = 0; i < tables.size(); ++i) {
      // A table with no ply at this x still fills its columns, so the tables after it stay under
      // their own headings.
      const TablePly ply = plies[i].value_or(TablePly{});
      sum += ply.thickness;
      const std::string material = frame ? "," + g0(tables[i].matl_no) : "";
      row += "," + g0(ply.thickness) + "," + g0(ply.angle) + material;
      row += "," + g0(ply.thickness) + "," + g0(-ply.angle) + material;
    }
    if (frame) {
      // The sum holds one ply of each pair, so it is doubled: 0.25 and 0.5 give 1.5.
      const float total = std::fabs(2.0f * sum);
      row += "," + g0(total);
      if (total < kThinLaminate)
        text_window_write(session, g0(nint(value)) + "," + g0(at[0]) + "," + g0(at[1]) + "," +
                                       g0(at[2]) + "," + g0(total));
    }
    out.write_record(row);
  }
}

}  // namespace

std::vector<int> mandrel_grid_ids(const MandrelState& m) {
  if (m.mesh_mandrel == 1) return stored_mesh_node_numbers(m);
  // A negative node count would turn into a huge size without the lower bound.
  std::vector<int> ids(static_cast<std::size_t>(std::max(m.IPTOT, 0)));
  for (std::size_t i = 0; i < ids.size(); ++i) ids[i] = static_cast<int>(i) + 1;
  return ids;
}

std::vector<std::optional<TablePly>> plies_at(const std::vector<ThicknessTable>& tables, float xm) {
  std::vector<std::optional<TablePly>> plies;
  plies.reserve(tables.size());
  // Keeps an entry for a table without a ply, since write_rows pairs plies and tables by position.
  for (const ThicknessTable& table : tables) plies.push_back(ply_at(table, xm));
  return plies;
}

std::string laminate_table_name(const std::string& deck_name) {
  std::string base = deck_name;
  if (base.size() >= 4) {
    std::string tail = base.substr(base.size() - 4);
    // Lowers the case in a copy, so "Tank.BDF" gives "Tank_P_LAM.csv" with its own capitals;
    // "deck.dat" keeps its ending and gives "deck.dat_P_LAM.csv".
    for (char& c : tail) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (tail == ".bdf") base.resize(base.size() - 4);
  }
  return base + "_P_LAM.csv";
}

bool offer_laminate_table(Session& session, const std::string& deck_name,
                          const std::vector<ThicknessTable>& tables) {
  int answer = 0;
  ask_yes_no(session, kMsgCreateTable, answer, 0);
  // Declining counts as success; false is kept for a point file that could not be read.
  if (answer != kYes) return true;
  const std::string name = laminate_table_name(deck_name);
  FileSave out(session);
  for (;;) {
    if (out.open(name)) break;
    text_window_write(session,
                      "Cannot open the file to write, check it is not open in another program");
    ask_yes_no(session, kMsgRetry, answer, 0);
    if (answer != kYes) return true;
  }
  text_window_write(session, "File > " + name);
  text_window_write(session, "Outputs of a laminate stack for each GRID position");
  text_window_write(
      session, "The laminate stack sequence is the order the thickness files (.TH2) were selected");
  text_window_write(session, "Each thickness file produces a + and a - wind angle layer");
  ask_yes_no(session, kMsgAlternative, answer, 0);
  const bool alternative = answer == kYes;

  PointFileFrame frame;
  if (alternative) {
    show_error_text(session, "WARNING : Trial option for mate _PLAM file set");
    write_headers(out, tables.size(), true);
    if (!read_laminate_points(session, frame)) {
      // The headings are already written and are committed even though no rows follow.
      if (!out.commit()) file_warning_box(session, kMsgWriteError, name);
      return false;
    }
  } else {
    write_headers(out, tables.size(), false);
  }
  write_rows(session, out, tables, alternative ? &frame : nullptr);
  // The file has to be committed before shell_start_file is given its name.
  const bool written = out.commit();
  session.mandrel.IPTOT = 0;
  if (!written) {
    file_warning_box(session, kMsgWriteError, name);
    return true;
  }
  shell_start_file(session, name);
  return true;
}

}  // namespace wyndra
