#include "analysis/nastran/nastran_cards.h"

#include "base/edit_format.h"
#include "base/file_save.h"

namespace wyndra {
namespace {

struct CardFormats {
  EditFormat mat8_1 = *EditFormat::compile("(A8,I16,3E16.8,A8)");
  EditFormat mat8_2 = *EditFormat::compile("(A8,4E16.8)");
  EditFormat grid_1 = *EditFormat::compile("(A8,I16,16X,2E16.6,A2,I6.6)");
  EditFormat grid_2 = *EditFormat::compile("(A2,I6.6,E16.6)");
  EditFormat shell = *EditFormat::compile("(A8,7I8)");
  EditFormat bar = *EditFormat::compile("(A8,4I8)");
  EditFormat cord_1 = *EditFormat::compile("(A8,2I16,2E16.8,A3,I5.5)");
  EditFormat cord_2 = *EditFormat::compile("(A3,I5.5,4E16.8,A3,I5.5)");
  EditFormat cord_3 = *EditFormat::compile("(A3,I5.5,3E16.8)");
  EditFormat pcomp = *EditFormat::compile("(A8,I8,F8.3)");
  EditFormat ply = *EditFormat::compile("(8X,I8,2F8.3,A8,I8,2F8.3,A8)");
};

const CardFormats& formats() {
  static const CardFormats f;
  return f;
}

template <class... T>
void line(FileSave& deck, const EditFormat& format, const T&... values) {
  format(deck.buffer(), values...);
  deck.end_record();
}

}  // namespace

void write_mat8_card(FileSave& deck) {
  const CardFormats& f = formats();
  line(deck, f.mat8_1, "MAT8*   ", 1, 38600.0, 8270.0, 0.26, "*mat8n01");
  line(deck, f.mat8_2, "*mat8n01", 4140.0, 4140.0, 4140.0, 1.8e-6);
}

void write_grid_card(FileSave& deck, int id, const Vec3& point, int marker) {
  const CardFormats& f = formats();
  line(deck, f.grid_1, "GRID*   ", id, point[0], point[1], "*G", marker);
  line(deck, f.grid_2, "*G", marker, point[2]);
}

void write_shell_card(FileSave& deck, int id, int pid, std::span<const int> nodes) {
  const CardFormats& f = formats();
  if (nodes.size() == 4)
    line(deck, f.shell, "CQUAD4  ", id, pid, nodes[0], nodes[1], nodes[2], nodes[3], id);
  else
    line(deck, f.shell, "CTRIA3  ", id, pid, nodes[0], nodes[1], nodes[2], id);
}

void write_bar_card(FileSave& deck, int id, int pid, int grid_a, int grid_b) {
  line(deck, formats().bar, "CBAR    ", id, pid, grid_a, grid_b);
}

void write_coordinate_card(FileSave& deck, int id, const Vec3& b, const Vec3& c) {
  const CardFormats& f = formats();
  line(deck, f.cord_1, "CORD2R* ", id, 0, 0.0, 0.0, "*CA", id);
  line(deck, f.cord_2, "*CA", id, 0.0, b[0], b[1], b[2], "*CB", id);
  line(deck, f.cord_3, "*CB", id, c[0], c[1], c[2]);
}

void write_pcomp_card(FileSave& deck, int pid) {
  line(deck, formats().pcomp, "PCOMP   ", pid, 0.0);
}

void write_ply_pair(FileSave& deck, int matl_no, float thickness, float angle, float second_angle) {
  line(deck, formats().ply, matl_no, thickness, angle, " YES    ", matl_no, thickness, second_angle,
       " YES    ");
}

}  // namespace wyndra
