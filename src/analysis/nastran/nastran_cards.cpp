/*
 * Formats the values of each bulk data card into fixed-column records and appends them to the
 * caller's FileSave, in the order of the calls. The writers share one set of compiled formats and
 * send each record through one helper. A card too long for one record repeats a marker at the end
 * of one line and the start of the next, so its records must stay adjacent. The marker numbering
 * keeps those texts distinct within a few columns.
 */
#include "analysis/nastran/nastran_cards.h"

#include <string>

#include "base/edit_format.h"
#include "base/file_save.h"
#include "base/free_form.h"

namespace wyndra {
namespace {

// Each compile result is dereferenced unchecked, so a format edited here must stay valid.
struct CardFormats {
  EditFormat mat8_1 = *EditFormat::compile("(A8,I16,3E16.8,A8)");
  EditFormat mat8_2 = *EditFormat::compile("(A8,4E16.8)");
  EditFormat grid_1 = *EditFormat::compile("(A8,I16,16X,2E16.6,A8)");
  EditFormat grid_2 = *EditFormat::compile("(A8,E16.6)");
  EditFormat grid_point = *EditFormat::compile("(3E16.6)");
  EditFormat shell = *EditFormat::compile("(A8,7I8)");
  EditFormat bar = *EditFormat::compile("(A8,4I8,3F8.5)");
  EditFormat pbar = *EditFormat::compile("(A8,2I8,F8.3)");
  EditFormat mat1 = *EditFormat::compile("(A8,I8,F8.1,8X,F8.3,E8.2)");
  EditFormat cord_1 = *EditFormat::compile("(A8,2I16,2E16.8,A8)");
  EditFormat cord_2 = *EditFormat::compile("(A8,4E16.8,A8)");
  EditFormat cord_3 = *EditFormat::compile("(A8,3E16.8)");
  EditFormat pcomp = *EditFormat::compile("(A8,I8,F8.3)");
  EditFormat ply = *EditFormat::compile("(8X,I8,2F8.3,A8,I8,2F8.3,A8)");
  EditFormat single_ply = *EditFormat::compile("(8X,I8,2F8.3,A8)");
};

// The formats are compiled on the first call and reused by every later card.
const CardFormats& formats() {
  static const CardFormats f;
  return f;
}

template <class... T>
void line(FileSave& deck, const EditFormat& format, const T&... values) {
  format(deck.buffer(), values...);
  deck.end_record();
}

constexpr long long kBase = 36;
constexpr char kBaseDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

long long power(long long base, int exponent) {
  long long p = 1;
  for (int i = 0; i < exponent; ++i) p *= base;
  return p;
}

// A marker the caller has checked: past the field only on a caller's slip.
std::string marker_of(std::string_view prefix, long long n, int digits) {
  return continuation_marker(prefix, n, digits).value_or(std::string(prefix) + "?");
}

}  // namespace

// For six digits: 1,000,000 decimal markers plus 26 * 36^5 = 1,572,120,576 lettered ones, less one
// because counting starts at 0.
long long largest_marked(int digits) {
  return power(10, digits) + 26 * power(kBase, digits - 1) - 1;
}

// With six digits, 42 gives 000042, 999999 is the last decimal text, 1000000 gives A00000 and
// 1000036 gives A00010.
std::optional<std::string> continuation_marker(std::string_view prefix, long long n, int digits) {
  if (n < 0 || digits < 1 || n > largest_marked(digits)) return std::nullopt;
  std::string text(static_cast<std::size_t>(digits), '0');
  const long long decimal = power(10, digits);
  if (n < decimal) {
    for (std::size_t i = text.size(); i-- > 0; n /= 10) text[i] = static_cast<char>('0' + n % 10);
  } else {
    // A letter first: never the text of a number marked in decimal.
    long long m = n - decimal;
    // Fills from the right; the range check above leaves m below 26 here, so the first character
    // stays within A to Z.
    for (std::size_t i = text.size(); i-- > 1; m /= kBase) text[i] = kBaseDigits[m % kBase];
    text[0] = static_cast<char>('A' + m);
  }
  return std::string(prefix) + text;
}

void write_mat8_card(FileSave& deck, int id, const Mat8Values& v) {
  const CardFormats& f = formats();
  // The remainder keeps the number in two digits, so the marker fills exactly eight columns: id
  // 107 gives *mat8n07.
  std::string marker;
  (*EditFormat::compile("('*mat8n',I2.2)"))(marker, id % 100);
  line(deck, f.mat8_1, "MAT8*   ", id, v.e1, v.e2, v.nu12, marker);
  line(deck, f.mat8_2, marker, v.g12, v.g1z, v.g2z, v.rho);
}

void write_mat1_card(FileSave& deck, int id, double e, double nu, double rho) {
  line(deck, formats().mat1, "MAT1    ", id, e, nu, rho);
}

// The marker number is separate from the id because path grids are marked by store slot, not by
// grid number.
void write_grid_card(FileSave& deck, int id, const Vec3& point, long long marker) {
  const CardFormats& f = formats();
  const std::string mark = marker_of("*G", marker, 6);
  line(deck, f.grid_1, "GRID*   ", id, point[0], point[1], mark);
  line(deck, f.grid_2, mark, point[2]);
}

// Uses the same E16.6 edit as the GRID card, so 1234.5678 comes back as 1234.57. Keep the two
// formats alike, or points compared here may differ from those in the deck.
Vec3 grid_point_as_written(const Vec3& point) {
  std::string text;
  formats().grid_point(text, point[0], point[1], point[2]);
  Vec3 written = point;
  // E16.6 of a finite value always reads back.
  if (parse_free_form(text, written[0], written[1], written[2]) != ReadStatus::ok) return point;
  return written;
}

// Any count but four takes the triangle branch, so at least three nodes are needed. The trailing
// id requires a coordinate card of the same number.
void write_shell_card(FileSave& deck, int id, int pid, std::span<const int> nodes) {
  const CardFormats& f = formats();
  if (nodes.size() == 4)
    line(deck, f.shell, "CQUAD4  ", id, pid, nodes[0], nodes[1], nodes[2], nodes[3], id);
  else
    line(deck, f.shell, "CTRIA3  ", id, pid, nodes[0], nodes[1], nodes[2], id);
}

// F8.5 just holds a unit vector's component: -1.00000 takes all eight columns.
void write_bar_card(FileSave& deck, int id, int pid, int grid_a, int grid_b,
                    const Vec3& orientation) {
  line(deck, formats().bar, "CBAR    ", id, pid, grid_a, grid_b, orientation[0], orientation[1],
       orientation[2]);
}

void write_pbar_card(FileSave& deck, int pid, int mid, double area) {
  line(deck, formats().pbar, "PBAR    ", pid, mid, area);
}

// The nine coordinates run on across the records: two of A, then the last of A with all of B, then
// C. With A at the origin, B and C can be plain directions.
void write_coordinate_card(FileSave& deck, int id, const Vec3& b, const Vec3& c) {
  const CardFormats& f = formats();
  const std::string a_mark = marker_of("*CA", id, 5);
  const std::string b_mark = marker_of("*CB", id, 5);
  line(deck, f.cord_1, "CORD2R* ", id, 0, 0.0, 0.0, a_mark);
  line(deck, f.cord_2, a_mark, 0.0, b[0], b[1], b[2], b_mark);
  line(deck, f.cord_3, b_mark, c[0], c[1], c[2]);
}

// The 0.0 is the offset from the reference plane to the laminate's bottom face. Ply lines must
// follow directly, as their blank first field continues this card.
void write_pcomp_card(FileSave& deck, int pid) {
  line(deck, formats().pcomp, "PCOMP   ", pid, 0.0);
}

void write_ply_pair(FileSave& deck, int matl_no, float thickness, float angle, float second_angle) {
  line(deck, formats().ply, matl_no, thickness, angle, " YES    ", matl_no, thickness, second_angle,
       " YES    ");
}

void write_ply(FileSave& deck, int matl_no, float thickness, float angle) {
  line(deck, formats().single_ply, matl_no, thickness, angle, " YES    ");
}

}  // namespace wyndra
