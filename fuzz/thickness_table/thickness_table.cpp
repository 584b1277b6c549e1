// The Nastran export reading thickness tables (.TH2) for its properties and
// laminate table. The input holds the table T1.TH2 and, after lines "~~~~~",
// the table T2.TH2 and a list file of table names; without a list file the
// two tables are picked one by one.
#include "analysis/nastran/nastran_export.h"
#include "fuzz_session.h"
#include "fuzz_target.h"

namespace {

void answer(wyndra::fuzz::FuzzSession& fuzz, int button) {
  fuzz.host.dialog_host.queue([button](wyndra::platform::Dialog& d) {
    if (d.number() == 109) d.user_click(button);
    if (!d.ended()) d.end(wyndra::platform::id_cancel);
  });
}

}  // namespace

WYNDRA_FUZZ_TARGET(thickness_table) {
  constexpr int kYes = 3;
  constexpr int kNo = 2;
  const auto parts = wyndra::fuzz::split_input(input, 3);
  wyndra::fuzz::FuzzSession fuzz;
  fuzz.write_file("T1.TH2", parts[0]);
  fuzz.write_file("T2.TH2", parts[1]);

  // A profile of three rows from X = 0 to 200 and one ring of four nodes
  // at each, joined by quadrilaterals.
  wyndra::MandrelState& m = fuzz.session.mandrel;
  m.NOPNT = 3;
  for (int k = 0; k < 3; ++k) m.MAN[std::size_t(k)] = {100.0f * float(k), 50, 0, 0};
  const double ring[4][2] = {{50, 0}, {0, 50}, {-50, 0}, {0, -50}};
  for (int k = 0; k < 3; ++k)
    for (int j = 0; j < 4; ++j)
      m.node_xyz[std::size_t(4 * k + j)] = {100.0 * k, ring[j][0], ring[j][1]};
  m.mesh_nodes_direct = 1;
  m.IPTOT = 12;
  for (int k = 0; k < 2; ++k)
    for (int j = 0; j < 4; ++j)
      m.element_nodes[std::size_t(4 * k + j)] = {4 * k + j + 1, 4 * k + (j + 1) % 4 + 1,
                                                 4 * k + (j + 1) % 4 + 5, 4 * k + j + 5};
  m.element_count = 8;

  fuzz.host.files.queue(fuzz.folder() + "/FUZZ.bdf");
  if (parts[2].empty()) {
    answer(fuzz, kNo);
    fuzz.host.files.queue(fuzz.folder() + "/T1.TH2");
    fuzz.host.files.queue(fuzz.folder() + "/T2.TH2");
    fuzz.host.files.queue(std::nullopt);
  } else {
    fuzz.write_file("LIST.TXT", parts[2]);
    answer(fuzz, kYes);
    fuzz.host.files.queue(fuzz.folder() + "/LIST.TXT");
  }
  answer(fuzz, kYes);  // the laminate table
  answer(fuzz, kNo);   // in its standard layout
  wyndra::export_nastran_bdf(fuzz.session, 0);
}
