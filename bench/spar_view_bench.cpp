// The spar end-dome winding from its parameter file to the view of the
// payout it wrote, as a user meets it: once, in a fresh process. The
// command's view takes the points the winding kept as it wrote them; its
// floor is the same winding whose view reads the payout back from the file.
// Keeping the points must cost no more than reading them back.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "base/session.h"
#include "designs/axisymmetric/framework/written_payout.h"
#include "designs/shaped/spar/spar_dialogs.h"
#include "first_run.h"
#include "platform/fake/fake_host.h"
#include "shell/main_window_procedure.h"
#include "shell/startup.h"

namespace wyndra {
namespace {

constexpr int kBandPatternList = 1046;

std::string data(const std::string& name) {
  std::ifstream in(std::string(WYNDRA_BENCH_DATA_DIR) + "/" + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The spar of the pair of sections, X 0 to 1000 wound at 65 degrees over end
// domes of length 40 closing on a shaft of 10, its passes in steps of 0.45:
// some 64,000 payout records.
const char* const kSparFile =
    "SPAR2\n0\n1000\n0.45\n-10\n0.0\n1010\n0.0\n25\n0.0\n65\nspar_pair.mnd\n200.0\n6\n0.0\n-1\n"
    "40\n3\n10\n20\n100\n   1.000\n \n";

// The program started on the fake host in the case's folder.
struct Program {
  platform::fake::FakeHost host;
  Session session{host};
  MainWindowProcedure procedure{session};
  int started = 0;

  explicit Program(const std::filesystem::path& folder) {
    started = start_program(session, {(folder / "wyndra").string()}, procedure);
    std::filesystem::current_path(folder);
  }
};

const bool spar_first_runs_registered =
    bench::register_first_run({.name = "BM_SparToItsView",
                               .variants = {"command", "view read back from the file"},
                               .prepare =
                                   [](const std::filesystem::path& folder) {
                                     std::ofstream(folder / "spar_pair.mnd", std::ios::binary)
                                         << data("designs/spar/spar_pair.mnd");
                                     std::ofstream(folder / "run.PAR", std::ios::binary)
                                         << kSparFile;
                                     return true;
                                   },
                               .run =
                                   [](bench::FirstRun& run) {
                                     Program program(run.folder());
                                     if (program.started != 0)
                                       return run.fail("program not started");
                                     program.session.program.design_file_name = "run.PAR";
                                     program.host.dialog_host.queue([](platform::Dialog& d) {
                                       d.user_select(kBandPatternList, 0);
                                       d.user_click(platform::id_ok);
                                     });
                                     const bool from_memory = run.variant() == "command";
                                     run.time([&] {
                                       // As CALCULATE of the spar sheet runs it.
                                       if (from_memory) expect_payout_view(program.session);
                                       spar_low_angle_generate(program.session, 4);
                                       const PayoutFileState& shown = program.session.payout.file;
                                       return program.session.program.display_mode == 4 &&
                                              shown.points_from_memory == (from_memory ? 1 : 0);
                                     });
                                   }});

}  // namespace
}  // namespace wyndra
