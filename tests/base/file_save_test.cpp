/*
 * Checks that a save either replaces its target completely or leaves the folder as it was. Each
 * test works in a scratch folder with a session built on a fake host, whose disk can be told to
 * fill up or refuse writes. A save runs open, then writes, then commit, and its outcome is judged
 * from the folder's contents, the file modes and the error code. Later tests add changing the
 * target before commit and groups that undo several saves together, and the last one repeats the
 * full-disk case on a real small file system.
 */
#include "base/file_save.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <string>

#include "../support/folder_snapshot.h"
#include "../support/scratch_folder.h"
#include "../support/small_disk.h"
#include "base/session.h"
#include "platform/fake/fake_host.h"

namespace wyndra {
namespace {

namespace fs = std::filesystem;
using testing::folder_snapshot;
using testing::ScratchFolder;

const std::string kEarlier = "the earlier file, as the user left it\n";

class FileSaveTest : public ::testing::Test {
 protected:
  std::string path(const std::string& name) const { return (folder / name).string(); }
  // A save of `lines` records of 40 characters each.
  bool save(const std::string& name, int lines) {
    FileSave out(session);
    if (!out.open(path(name))) return false;
    for (int i = 0; i < lines; ++i) out.write_record(std::string(39, 'a' + i % 26));
    return out.commit();
  }
  static mode_t mode_of(const fs::path& file) {
    struct stat info {};
    ::stat(file.c_str(), &info);
    // The mask drops the file type bits, so the result can be compared directly with a mode such
    // as 0640.
    return info.st_mode & 07777;
  }

  ScratchFolder folder;
  // Must stay declared before session, which is built from it. Tests change host.disk after that
  // point, and saves through the session meet the change.
  platform::fake::FakeHost host;
  Session session{host};
};

TEST_F(FileSaveTest, ReplacesTheFileFoundIgnoringCaseAndKeepsItsPermissions) {
  ScratchFolder::write(folder / "Part.Pay", kEarlier);
  fs::permissions(folder / "Part.Pay", fs::perms(0640));
  ASSERT_TRUE(save("PART.PAY", 3));
  // One entry means that PART.PAY went into Part.Pay, not into a second file beside it.
  EXPECT_EQ(folder_snapshot(folder.path()).size(), 1u);
  EXPECT_EQ(ScratchFolder::read(folder / "Part.Pay").size(), 3u * 40);
  EXPECT_EQ(mode_of(folder / "Part.Pay"), 0640u);
  // A new file takes the mode any new file gets.
  ASSERT_TRUE(save("NEW.PAY", 1));
  EXPECT_EQ(mode_of(folder / "NEW.PAY"), platform::FileSystem::new_file_mode());
}

TEST_F(FileSaveTest, AFailureAnywhereLeavesTheEarlierFileAndNoTemporary) {
  // The sizes pick the moment of failure. 100 records are 4000 bytes, past the limit of 1000 but
  // within the buffer, so the commit meets the full disk. 40000 records are 1600000 bytes, more
  // than the buffer holds, so a flush fails while records are still arriving and the commit must
  // still report it.
  struct Case {
    const char* what;
    std::function<void()> fault;
    int lines;  // 40 bytes each; the 1 MB buffer goes out at the commit
    int error;
    bool opens;
  } cases[] = {
      {"disk fills partway", [&] { host.disk.fill_after(folder.str(), 1000); }, 100, ENOSPC, true},
      {"disk already full", [&] { host.disk.fill_after(folder.str(), 0); }, 1, ENOSPC, true},
      {"disk fills at the first flush", [&] { host.disk.fill_after(folder.str(), 500000); }, 40000,
       ENOSPC, true},
      {"read-only folder", [&] { host.disk.make_read_only(folder.str()); }, 1, EROFS, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh disk for each case, or the fault of the previous one would still be in force.
    host.disk = platform::fake::FakeFileSystem();
    ScratchFolder::write(folder / "P.PAY", kEarlier);
    const auto before = folder_snapshot(folder.path());
    c.fault();
    FileSave out(session);
    EXPECT_EQ(out.open(path("P.PAY")), c.opens);
    // Records are written even where open() failed: writing must then do no harm, and commit()
    // must fail with the error of the open still in place.
    for (int i = 0; i < c.lines; ++i) out.write_record(std::string(39, 'x'));
    EXPECT_FALSE(out.commit());
    EXPECT_EQ(out.error(), c.error);
    // Shows that the simulated fault was really met, so the save did not fail for some other
    // reason.
    EXPECT_GT(host.disk.faults, 0);
    EXPECT_EQ(folder_snapshot(folder.path()), before);
  }
}

TEST_F(FileSaveTest, AnUnfinishedSaveLeavesNothing) {
  ScratchFolder::write(folder / "P.PAY", kEarlier);
  {
    // The inner block ends the save without a commit, so its destructor has run before the folder
    // is examined.
    FileSave out(session);
    ASSERT_TRUE(out.open(path("P.PAY")));
    ASSERT_TRUE(out.open(path("Q.PAY")));  // the first is given up
    out.write_record("never committed");
  }
  EXPECT_EQ(folder_snapshot(folder.path()),
            (std::map<std::string, std::string>{{"P.PAY", kEarlier}}));
}

TEST_F(FileSaveTest, AFileTheUserMayNotWriteIsNotReplaced) {
  ScratchFolder::write(folder / "P.PAY", kEarlier);
  // Only the file is read-only, not its folder, so open() has to check the target itself.
  host.disk.make_read_only(path("P.PAY"));
  FileSave out(session);
  EXPECT_FALSE(out.open(path("P.PAY")));
  EXPECT_EQ(out.error(), EROFS);
  EXPECT_EQ(ScratchFolder::read(folder / "P.PAY"), kEarlier);
}

// A save begun under one name may end under another of its folder (an NC
// program whose extension is settled at the end), checked as open() checks.
TEST_F(FileSaveTest, ASaveMayReplaceAnotherFileOfItsFolder) {
  ScratchFolder::write(folder / "Main.Mpf", kEarlier);
  fs::permissions(folder / "Main.Mpf", fs::perms(0640));
  ScratchFolder::write(folder / "LOCKED.MPF", kEarlier);
  host.disk.make_read_only(path("LOCKED.MPF"));
  // Lies beside the scratch folder, not inside it, so the test has to remove it itself at the end.
  const fs::path elsewhere = folder.str() + "-other";
  fs::create_directories(elsewhere);
  FileSave out(session);
  ASSERT_TRUE(out.open(path("MAIN.PRG")));
  out.write_record("new program");
  EXPECT_FALSE(out.retarget((elsewhere / "MAIN.MPF").string()));
  EXPECT_FALSE(out.retarget(path("LOCKED.MPF")));
  // A refused retarget keeps the earlier target, and the save can still go on.
  EXPECT_EQ(out.target(), path("MAIN.PRG"));
  ASSERT_TRUE(out.retarget(path("MAIN.MPF")));
  ASSERT_TRUE(out.commit());
  EXPECT_EQ(folder_snapshot(folder.path()),
            (std::map<std::string, std::string>{{"LOCKED.MPF", kEarlier},
                                                {"Main.Mpf", "new program\n"}}));
  EXPECT_EQ(mode_of(folder / "Main.Mpf"), 0640u);
  EXPECT_TRUE(fs::is_empty(elsewhere));
  fs::remove_all(elsewhere);
}

TEST_F(FileSaveTest, AGroupPutsBackWhatItReplacedUnlessKept) {
  // Without keep() the group's end must undo all three saves; with it they must stay.
  for (const bool keep : {false, true}) {
    SCOPED_TRACE(keep ? "kept" : "failed");
    fs::remove(folder / "NEW.PAY");
    ScratchFolder::write(folder / "OLD.MND", kEarlier);
    {
      SaveGroup group(session);
      ASSERT_TRUE(save("OLD.MND", 2));
      {
        SaveGroup inner(session);  // joins the outer group
        ASSERT_TRUE(save("NEW.PAY", 1));
        // Undoing must go back to the text from before the group, not to the 80 bytes of the first
        // save. When kept, the 40 bytes of this one remain.
        ASSERT_TRUE(save("OLD.MND", 1));  // a second save of one file
      }
      // The inner group has ended without keep() by now, which must neither undo its saves nor
      // settle the outer group.
      if (keep) group.keep();
    }
    const auto after = folder_snapshot(folder.path());
    if (keep) {
      EXPECT_EQ(after.size(), 2u);
      EXPECT_EQ(after.at("OLD.MND").size(), 40u);
      EXPECT_EQ(after.at("NEW.PAY").size(), 40u);
    } else {
      EXPECT_EQ(after, (std::map<std::string, std::string>{{"OLD.MND", kEarlier}}));
    }
  }
  EXPECT_EQ(session.program.save_group, nullptr);
}

// A save after keep() is a save on its own: it sets no earlier file aside
// that nothing would remove, and says it was saved.
TEST_F(FileSaveTest, ASaveAfterKeepLeavesNoHiddenCopy) {
  ScratchFolder::write(folder / "JOB.PAR", kEarlier);
  {
    SaveGroup group(session);
    ASSERT_TRUE(save("JOB.PAY", 1));
    group.keep();
    // The group object still exists here, but keep() has already settled it, so its end must not
    // touch this save.
    FileSave out(session);
    ASSERT_TRUE(out.open(path("JOB.PAR")));
    out.write_record("the new parameters");
    ASSERT_TRUE(out.commit());
    announce_saved(session, "Parameter file saved as JOB.PAR");
  }
  EXPECT_EQ(folder_snapshot(folder.path()),
            (std::map<std::string, std::string>{{"JOB.PAR", "the new parameters\n"},
                                                {"JOB.PAY", std::string(39, 'a') + "\n"}}));
  const auto lines = host.text.lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Parameter file saved as JOB.PAR"), lines.end());
  EXPECT_EQ(session.program.save_group, nullptr);
}

// Raw writes of every size, where the buffer has room, where it must grow
// and where it reaches the flush, mixed with records: the file holds them
// all in order, whichever way each went.
TEST_F(FileSaveTest, WritesOfAnySizeComeOutInOrder) {
  constexpr std::size_t kKiB = 1024;
  // With the record N3 after the third write, 41 bytes are out before the fourth, which ends at
  // 65537, one byte past 64 KiB. The seventh carries the total past 1 MiB, and the tenth alone is
  // larger than that.
  const std::size_t sizes[] = {1,
                               0,
                               37,
                               64 * kKiB - 40,
                               39,
                               kKiB,
                               1024 * kKiB - 64 * kKiB - 1,
                               1,
                               1,
                               3000 * kKiB,
                               59,
                               1024 * kKiB,
                               5,
                               1024 * kKiB - 6,
                               1,
                               1};
  std::string expected;
  FileSave out(session);
  ASSERT_TRUE(out.open(path("RAW.PRG")));
  int n = 0;
  for (const std::size_t size : sizes) {
    std::string bytes(size, '\0');
    // The pattern starts one letter later with each write, so neighbouring writes that change
    // places or go missing show up in the comparison.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + (n + i) % 26);
    out.write(bytes);
    expected += bytes;
    if (++n % 3 == 0) {
      out.write_record("N" + std::to_string(n));
      expected += "N" + std::to_string(n) + "\n";
    }
  }
  ASSERT_TRUE(out.commit());
  const std::string written = ScratchFolder::read(folder / "RAW.PRG");
  ASSERT_EQ(written.size(), expected.size());
  // Compared as a plain truth value, which keeps a mismatch from printing megabytes of text.
  EXPECT_TRUE(written == expected);
}

// The real thing: a tmpfs too small for the new contents.
TEST_F(FileSaveTest, AFullDiskKeepsTheEarlierFile) {
  const fs::path disk_folder = folder / "disk";
  testing::SmallDisk disk(disk_folder, 64 * 1024);
  if (!disk.mounted()) GTEST_SKIP() << "no tmpfs: " << disk.reason();
  ScratchFolder::write(disk_folder / "P.PAY", kEarlier);
  // Declared after disk, so it is destroyed first, while the small file system is still there.
  FileSave out(session);
  ASSERT_TRUE(out.open((disk_folder / "P.PAY").string()));
  for (int i = 0; i < 5000; ++i) out.write_record(std::string(39, 'x'));  // 200 kB
  EXPECT_FALSE(out.commit());
  EXPECT_EQ(out.error(), ENOSPC);
  EXPECT_EQ(folder_snapshot(disk_folder),
            (std::map<std::string, std::string>{{"P.PAY", kEarlier}}));
}

}  // namespace
}  // namespace wyndra
