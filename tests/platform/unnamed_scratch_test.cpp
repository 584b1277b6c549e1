/*
 * Checks a nameless temporary file against a fake disk: what is written must read back whole, and
 * a partial or failed transfer must come back as false. Each test sets up a scratch folder, a disk
 * and the file, then calls create; the tests that check data write, seek back and read.
 * TrickleDisk and break_files_named supply the slow and failing disks.
 */
#include "platform/unnamed_scratch.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <numeric>
#include <vector>

#include "../support/scratch_folder.h"
#include "platform/fake/fake_host.h"

namespace wyndra::platform {
namespace {

// Counts up from first and wraps after 255: bytes(11, 200) gives 200 to 210, and longer runs
// repeat every 256 bytes.
std::vector<unsigned char> bytes(std::size_t n, unsigned char first) {
  std::vector<unsigned char> out(n);
  std::iota(out.begin(), out.end(), first);
  return out;
}

// The file keeps no name from the moment it is made: a run that is killed
// leaves nothing in the folder.
TEST(UnnamedScratchFile, LeavesNoNameInItsFolderAndReadsBackWhatWasWritten) {
  testing::ScratchFolder folder;
  fake::FakeFileSystem disk;
  UnnamedScratchFile file;
  ASSERT_TRUE(file.create(disk, folder.str(), "wyndra_test_"));
  EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
  const auto first = bytes(70000, 3);
  const auto second = bytes(11, 200);
  ASSERT_TRUE(file.write(first.data(), first.size()));
  ASSERT_TRUE(file.write(second.data(), second.size()));
  EXPECT_TRUE(std::filesystem::is_empty(folder.path()));

  // The second block starts at offset 70000; reading it before the first shows that seek moves the
  // position.
  ASSERT_TRUE(file.seek(static_cast<off_t>(first.size())));
  std::vector<unsigned char> got(second.size());
  ASSERT_TRUE(file.read(got.data(), got.size()));
  EXPECT_EQ(got, second);
  ASSERT_TRUE(file.seek(0));
  got.resize(first.size());
  ASSERT_TRUE(file.read(got.data(), got.size()));
  EXPECT_EQ(got, first);
  // Past the end is no whole read.
  got.resize(second.size() + 1);
  // Reading the first block left the position at 70000, where 11 bytes remain, so a request for 12
  // must fail.
  EXPECT_FALSE(file.read(got.data(), got.size()));
  file.close();
  EXPECT_FALSE(file.is_open());
  EXPECT_FALSE(file.write(first.data(), 1));
  EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

TEST(UnnamedScratchFile, IsNotMadeInAFolderThatTakesNoFiles) {
  testing::ScratchFolder folder;
  fake::FakeFileSystem disk;
  disk.make_read_only(folder.str());
  UnnamedScratchFile file;
  EXPECT_FALSE(file.create(disk, folder.str(), "wyndra_test_"));
  EXPECT_FALSE(file.is_open());
  EXPECT_FALSE(file.seek(0));
}

// A disk that takes or gives a few bytes a call, and is interrupted now and
// then, still moves every byte; one that stops short fails the call.
class TrickleDisk : public fake::FakeFileSystem {
 public:
  std::size_t step = 3;
  int calls = 0;
  ssize_t write(int fd, const void* data, std::size_t size) override {
    // Reads and writes share this counter, so calls 5, 10, 15 and so on move nothing and have to
    // be repeated.
    if (++calls % 5 == 0) return interrupted();
    return FakeFileSystem::write(fd, data, std::min(size, step));
  }
  ssize_t read(int fd, void* data, std::size_t size) override {
    if (++calls % 5 == 0) return interrupted();
    return FakeFileSystem::read(fd, data, std::min(size, step));
  }

 private:
  static ssize_t interrupted() {
    errno = EINTR;
    return -1;
  }
};

TEST(UnnamedScratchFile, WholeThroughShortAndInterruptedCalls) {
  testing::ScratchFolder folder;
  TrickleDisk disk;
  UnnamedScratchFile file;
  ASSERT_TRUE(file.create(disk, folder.str(), "wyndra_test_"));
  const auto data = bytes(1000, 7);
  ASSERT_TRUE(file.write(data.data(), data.size()));
  ASSERT_TRUE(file.seek(0));
  std::vector<unsigned char> got(data.size());
  ASSERT_TRUE(file.read(got.data(), got.size()));
  EXPECT_EQ(got, data);
  // At 3 bytes a call, 1000 bytes need 334 calls each way, so 668 even before the interrupted
  // ones.
  EXPECT_GT(disk.calls, 600);  // it went a few bytes a call
}

TEST(UnnamedScratchFile, AWriteOrReadThatStopsShortFails) {
  struct Case {
    const char* what;
    // Bytes the disk takes before writes fail; -1 sets no limit.
    long long write_bytes;
    long long read_bytes;
    bool wrote;
    bool read;
  };
  const Case cases[] = {
      {"disk full before the first byte", 0, -1, false, false},
      {"disk full part-way", 999, -1, false, false},
      {"disk takes exactly the data", 1000, -1, true, true},
      {"read fails part-way", -1, 999, true, false},
      {"read fails at once", -1, 0, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::ScratchFolder folder;
    fake::FakeFileSystem disk;
    // Matches the prefix given to create below, and is set first so that the limit already holds
    // at the first write.
    disk.break_files_named("wyndra_test_", c.write_bytes, c.read_bytes);
    UnnamedScratchFile file;
    ASSERT_TRUE(file.create(disk, folder.str(), "wyndra_test_"));
    const auto data = bytes(1000, 1);
    EXPECT_EQ(file.write(data.data(), data.size()), c.wrote);
    // After a failed write there is no whole data to read back, so the read column counts only
    // where wrote is true.
    if (!c.wrote) continue;
    ASSERT_TRUE(file.seek(0));
    std::vector<unsigned char> got(data.size());
    EXPECT_EQ(file.read(got.data(), got.size()), c.read);
  }
}

}  // namespace
}  // namespace wyndra::platform
