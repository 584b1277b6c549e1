/*
 * Tabulates the stiffness, compliance and engineering constants of the +/- wall against the ply
 * angle in a text file, then opens it in the text editor. The file has to be committed before it
 * is viewed.
 */
#include "analysis/stress/stress_reports.h"

#include "base/edit_format.h"
#include "base/file_save.h"
#include "base/text_editor.h"
#include "base/warnings.h"

namespace wyndra {
namespace {

constexpr const char* kName = "modulus_angle_data.txt";
constexpr int kMsgWriteError = 867;  // "Error writing file >"
constexpr std::string_view kHeader =
    "     ANGLE,       A(11)/H,      A(22)/H,      A(12)/H,      A(66)/H,      a(11)*H,      "
    "a(22)*H,      a(12)*H,      A(66)*H,        Ex,          Ey,           V12,          V21,   "
    "         G ";

}  // namespace

void write_modulus_table(Session& session, const Lamina& lamina) {
  // Fourteen fields for each row; the values passed below must keep the order of the header.
  const EditFormat row = *EditFormat::compile("(1X,F12.4,',',ES12.4,',',12(1X,ES12.4,','))");
  FileSave out(session);
  bool written = out.open(kName);
  if (written) {
    out.write_record(kHeader);
    for (int k = 0; k <= 18; ++k) {
      const double angle = 5.0 * k;
      const Laminate w = laminate_at(lamina, angle);
      row(out.buffer(), angle, w.a11, w.a22, w.a12, w.a66, w.c11, w.c22, w.c12, w.c66, w.ex, w.ey,
          w.nuxy, w.nuyx, w.gxy);
      out.end_record();
    }
    written = out.commit();
  }
  // A failed open and a failed commit both end here, with no editor opened.
  if (!written) {
    file_warning_box(session, kMsgWriteError, kName);
    return;
  }
  view_in_text_editor(session, kName);
}

}  // namespace wyndra
