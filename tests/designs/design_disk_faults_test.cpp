#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "../support/folder_snapshot.h"
#include "design_routes.h"
#include "shell/connect_layers.h"

namespace wyndra {
namespace {

using testing::Route;
using testing::ScratchFolder;

// A design's sound parameter file, run as its user runs it, with the
// mandrels it names.
struct SoundDesign {
  const char* name;
  std::string file;  // its parameter file, made from a fixture or written here
  int type;          // the design type of the Formwiz dispatcher
  Route route;
  std::vector<std::string> support;  // fixtures of tests/data/designs it reads
};

enum class Fault { full_disk, read_only, payout_is_a_folder };

struct DiskFault {
  SoundDesign design;
  Fault fault;
};

void PrintTo(const DiskFault& c, std::ostream* out) {
  *out << c.design.name << " " << static_cast<int>(c.fault);
}

std::string data_file(const std::string& name) {
  return ScratchFolder::read(std::string(WYNDRA_TEST_DATA_DIR) + "/designs/" + name);
}

// The writers whose designs had no disk-fault case of their own: the hoop,
// multi-hoop, automated, elbow and duct designs, their payout, mandrel and
// parameter files.
const SoundDesign kSound[] = {
    {"hoop", "HOOP1  \n 50.0\n 80.0\n 5.0\n 100.0\n 10.0\n 5.0\n 180.0\n 6.0\n -1\n", 10,
     Route::sheet},
    {"multihoop", data_file("mhoop.par"), 11, Route::multihoop},
    {"automated", data_file("autofib/auto.par"), 23, Route::batch, {"autofib/cyl.mnd"}},
    {"elbow", data_file("shaped/elbow1.par"), 1, Route::sheet},
    {"duct",
     "MBDUCT \n$MBD_GMAN=spine.mnd\n$MBD_WIND_ANG=45\n$MBD_FRIC_COEF=0.2\n$MBD_BANDWIDTH=10\n"
     "$MBD_ANGLE_STEP=10\n$MBD_START_ORIEN=0\n$MBD_POS_START=20\n$MBD_POS_END=180\n"
     "$MBD_END1_DWELL=30\n$MBD_END2_DWELL=40\n$MBD_BPAT_CALC=0\n$MBD_MANDREL_DIR=1\n"
     "$MBD_CLEARANCE_TYP=0\n$MBD_YAW_RADIUS=300\n$MBD_YAW_CROSS_OFST=\n$MBD_FIBRE_LENGTH=50\n"
     "$MBD_RETURN_PATH=0\n",
     0,
     Route::duct,
     {"../mandrel/spine_mnd.mnd>spine.mnd"}},
};

std::vector<DiskFault> all_cases() {
  std::vector<DiskFault> cases;
  for (const SoundDesign& d : kSound)
    for (const Fault f : {Fault::full_disk, Fault::read_only, Fault::payout_is_a_folder})
      cases.push_back({d, f});
  return cases;
}

class DesignDiskFault : public testing::DesignRouteBench,
                        public ::testing::WithParamInterface<DiskFault> {
 protected:
  void SetUp() override {
    DesignRouteBench::SetUp();
    connect_higher_layers(session);  // the payout of a traced path
  }
  void lay_out(const SoundDesign& d) {
    ScratchFolder::write(folder / "design.par", d.file);
    for (const std::string& s : d.support) {
      const auto arrow = s.find('>');
      const std::string from = s.substr(0, arrow);
      const std::string to = arrow == std::string::npos
                                 ? std::filesystem::path(s).filename().string()
                                 : s.substr(arrow + 1);
      ScratchFolder::write(folder / to, data_file(from));
    }
  }
  void forget_what_was_said() {
    host.dialog_host.boxes.clear();
    host.text.raw.clear();
    host.dialog_host.drop_pending();
    host.files.drop_pending();
  }
};

// A sound run first shows what the design writes; then earlier files of
// those names stand in the folder and the disk fails under the next run:
// full after half of what the run wrote, write-protected, or with a folder
// where the payout goes. The folder keeps its earlier files byte for byte
// and holds nothing hidden or temporary.
TEST_P(DesignDiskFault, LeavesTheEarlierFilesAndNothingElse) {
  const DiskFault& c = GetParam();
  lay_out(c.design);
  const auto laid = testing::folder_snapshot(folder.path());
  // Outside a batch list's band pattern mode the automated design asks.
  const auto asks_pattern = [&] {
    if (c.design.route == Route::batch) take_first_pattern();
  };
  asks_pattern();
  run("design.par", c.design.type, c.design.route);
  auto written = testing::folder_snapshot(folder.path());
  long long bytes = 0;
  std::string payout;
  for (auto it = written.begin(); it != written.end();) {
    if (laid.count(it->first) && laid.at(it->first) == it->second) {
      it = written.erase(it);
      continue;
    }
    bytes += static_cast<long long>(it->second.size());
    const std::string ext = std::filesystem::path(it->first).extension().string();
    if (ext == ".PAY" || ext == ".pay") payout = it->first;
    ++it;
  }
  ASSERT_FALSE(payout.empty()) << "the sound run wrote no payout\n" << everything_said();

  for (const auto& [name, bytes_of] : written) {
    std::filesystem::remove(folder / name);
    if (laid.count(name)) ScratchFolder::write(folder / name, laid.at(name));
  }
  for (const auto& [name, bytes_of] : written)
    if (!laid.count(name) && !(c.fault == Fault::payout_is_a_folder && name == payout))
      ScratchFolder::write(folder / name, "earlier " + name + "\n");
  if (c.fault == Fault::payout_is_a_folder) std::filesystem::create_directory(folder / payout);
  const auto before = testing::folder_snapshot(folder.path());
  forget_what_was_said();
  asks_pattern();

  switch (c.fault) {
    case Fault::full_disk:
      host.disk.fill_after(folder.str(), bytes / 2);
      break;
    case Fault::read_only:
      host.disk.make_read_only(folder.str());
      break;
    case Fault::payout_is_a_folder:
      break;
  }
  run("design.par", c.design.type, c.design.route);
  host.disk = platform::fake::FakeFileSystem();

  EXPECT_EQ(testing::folder_snapshot(folder.path()), before) << everything_said();
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
    const std::string name = entry.path().filename().string();
    EXPECT_NE(name[0], '.') << name;
    EXPECT_EQ(name.find("wyndra-"), std::string::npos) << name;
  }
  EXPECT_TRUE(std::filesystem::is_directory(folder / payout) ==
              (c.fault == Fault::payout_is_a_folder));
}

std::string case_name(const ::testing::TestParamInfo<DiskFault>& c) {
  static const char* const kFaults[] = {"full_disk", "read_only", "payout_is_a_folder"};
  return std::string(c.param.design.name) + "_" + kFaults[static_cast<int>(c.param.fault)];
}

INSTANTIATE_TEST_SUITE_P(Writers, DesignDiskFault, ::testing::ValuesIn(all_cases()), case_name);

}  // namespace
}  // namespace wyndra
