/*
 * Runs the text window, console, warning box, number formatting and file helpers against a fake
 * host that keeps what was written, shown and beeped. Text goes out by two routes:
 * text_window_write sends trimmed bytes, checked in raw, and the console functions send 16-bit
 * units, checked in unit_writes. The tests that use catalogue numbers call load_language first. A
 * failed copy leaves its error in pending_os_error; a text window write or cc_GetLastError clears
 * such an error, logging it if the log is open.
 */
#include "base/text_output.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "base/catalogue.h"
#include "base/session.h"
#include "base/warnings.h"
#include "platform/fake/fake_host.h"

namespace wyndra {
namespace {

namespace fs = std::filesystem;

class TextOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("wyndra_text_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // The log lies in the folder about to be removed, so it is closed first. Only the delete test
    // makes readonly.txt; the error_code overloads keep its absence elsewhere from throwing.
    session_.program.log.close();
    std::error_code ec;
    fs::permissions(dir_ / "readonly.txt", fs::perms::owner_all, ec);
    fs::remove_all(dir_, ec);
  }
  // Opens the file anew for each call and is used while the log is still open, so it sees only
  // lines already passed to the system.
  std::string read_log() {
    std::ifstream in(dir_ / "wyndra.log");
    return {std::istreambuf_iterator<char>(in), {}};
  }

  fs::path dir_;
  platform::fake::FakeHost host_;
  Session session_{host_};
};

TEST_F(TextOutputTest, TextWindowWriteTrimsAndEndsEachLineOnce) {
  // The std::string lengths are spelled out because a plain literal would end at its first NUL.
  // Trailing NULs and blanks are cut, an inner NUL stays: the 7 characters of the last case give
  // a, NUL, b, CR, LF. A text that begins with NUL writes nothing.
  struct Case {
    std::string text;
    std::string written;
  } cases[] = {
      {"   word   ", "word\r\n"},
      {std::string("\0abc", 4), ""},
      {"abc\r\n", "abc\r\n"},
      {"     ", ""},
      {"", ""},
      {std::string("a\0b  \0\0", 7), std::string("a\0b\r\n", 5)},
  };
  for (const auto& c : cases) {
    host_.text.raw.clear();
    text_window_write(session_, c.text);
    EXPECT_EQ(host_.text.raw, c.written) << "input size " << c.text.size();
  }
}

TEST_F(TextOutputTest, CatalogueMessagesGoOutAsUnitLines) {
  load_language(session_, 1);
  console_write_msg(session_, 0);
  console_write_msg(session_, -1);
  EXPECT_TRUE(host_.text.unit_writes.empty());

  console_write_msg(session_, 293);
  ASSERT_EQ(host_.text.unit_writes.size(), 1u);
  EXPECT_EQ(host_.text.unit_writes[0],
            std::u16string(u"Number of bands          xxxxxxxxxx\r\n\0", 38));

  // A number without text writes the whole 80-unit field, CR, LF and a NUL.
  console_write_msg(session_, 1999);
  ASSERT_EQ(host_.text.unit_writes.size(), 2u);
  EXPECT_EQ(host_.text.unit_writes[1].size(), 83u);
}

TEST_F(TextOutputTest, ConsoleNumbersGoOverTheFirstXxx) {
  load_language(session_, 1);
  // (I10) fills ten units from the first x on, units 26 to 35, so the x's are all covered; with
  // the added NUL, CR, LF and closing NUL that makes 39.
  console_msg_int(session_, 293, "(I10)", 10, 12);
  ASSERT_EQ(host_.text.unit_writes.size(), 1u);
  // The number, then the one unit after it (the NUL that ends the text).
  EXPECT_EQ(host_.text.unit_writes[0],
            std::u16string(u"Number of bands                  12\0\r\n\0", 39));

  console_msg_real(session_, 292, "(F10.2)", 10, 45.0);
  EXPECT_EQ(host_.text.lines().back(), "Wind angle (degrees)          45.00");

  // An absent value, or a message without "xxx", writes nothing.
  console_msg_int(session_, 293, "(I10)", 10, std::nullopt);
  console_msg_int(session_, 311, "(I10)", 10, 5);
  EXPECT_EQ(host_.text.unit_writes.size(), 2u);

  // A number that would run past unit 80 writes nothing.
  session_.program.catalogue.custom_message_text = std::string(75, '-') + "xxx";
  // The xxx starts at unit 76, and a field of six would end at unit 81.
  console_msg_int(session_, -1, "(I6)", 6, 5);
  EXPECT_EQ(host_.text.unit_writes.size(), 2u);
}

TEST_F(TextOutputTest, WarningsEchoAndShowTheirText) {
  load_language(session_, 1);
  warning_box_by_number(session_, 293);
  show_error_text(session_, "Built text 12");
  ASSERT_EQ(host_.dialog_host.boxes.size(), 2u);
  EXPECT_EQ(host_.dialog_host.boxes[0].caption, "Wyndra Message");
  EXPECT_EQ(host_.dialog_host.boxes[0].text, "Number of bands          xxxxxxxxxx");
  EXPECT_EQ(host_.dialog_host.boxes[1].text, "Built text 12");
  EXPECT_EQ(host_.text.lines(),
            (std::vector<std::string>{"Number of bands          xxxxxxxxxx", "Built text 12"}));
  // The boxes do not beep; callers beep unless the configuration silenced them.
  EXPECT_TRUE(host_.sys.beeps.empty());
  warning_beep(session_);
  session_.program.beep_off = 1;
  warning_beep(session_);
  ASSERT_EQ(host_.sys.beeps.size(), 1u);
  EXPECT_EQ(host_.sys.beeps[0].frequency, 1500);
}

TEST_F(TextOutputTest, FillXxxReplacesTheWholeRunOfXs) {
  EXPECT_EQ(fill_xxx_int("Error reading path line xxx", "(i0)", 12), "Error reading path line 12");
  // The field's width, not the number of x's, sets the length: (i3) gives two blanks and 5, (i0)
  // above just 12.
  EXPECT_EQ(fill_xxx_int("Deleting common edges, xxx% compete", "(i3)", 5),
            "Deleting common edges,   5% compete");
  EXPECT_EQ(fill_xxx_real("$BANDWIDTH=xxxxxxxxxx", "(f10.3)", 12.5), "$BANDWIDTH=    12.500");
  EXPECT_EQ(fill_xxx_int("TH2 Files picked=xxx ", "(i3)", 7), "TH2 Files picked=  7");
  EXPECT_EQ(fill_xxx_real("xxx", "(F0.2)", 3.14159), "3.14");
  // Everything from the first run to the last is replaced, the word between them included.
  EXPECT_EQ(fill_xxx_int("a xxx middle xxx end", "(I2)", 4), "a  4 end");
  // No "xxx", a blank template and a bad format give the template back whole.
  EXPECT_EQ(fill_xxx_int("INVALID IOPT IN JPID, ", "(i0)", 3), "INVALID IOPT IN JPID, ");
  EXPECT_EQ(fill_xxx_int("   ", "(i0)", 3), "   ");
  EXPECT_EQ(fill_xxx_int("n=xxx ", "(Q7)", 3), "n=xxx ");
  // A value too wide for its field gives asterisks, not a failure.
  EXPECT_EQ(fill_xxx_int("n=xxx", "(i2)", 123), "n=**");
}

TEST_F(TextOutputTest, CStringsKeepLeadingBlanksAndReportBadFormats) {
  // The lengths count the closing NUL, which is part of the returned string.
  EXPECT_EQ(int_to_cstring(42, "(I4)"), std::string("  42\0", 5));
  EXPECT_EQ(int_to_cstring(42, "(I0)"), std::string("42\0", 3));
  EXPECT_EQ(real_to_cstring(2.5, "(F6.2)"), std::string("  2.50\0", 7));
  // An integer under an F format, a field 90 wide and a missing opening parenthesis each give the
  // text error! in place of a number.
  EXPECT_EQ(int_to_cstring(42, "(F6.2)"), std::string("error!\0", 7));
  EXPECT_EQ(real_to_cstring(1.0, "(F90.2)"), std::string("error!\0", 7));
  EXPECT_EQ(real_to_cstring(1.0, "F6.2)"), std::string("error!\0", 7));
}

TEST_F(TextOutputTest, PendingOsErrorsAreLoggedOnceAroundTextWindowLines) {
  ASSERT_TRUE(session_.program.log.open((dir_ / "wyndra.log").string()));
  set_os_error(session_, ENOENT);
  text_window_write(session_, "hello");
  EXPECT_EQ(session_.program.pending_os_error, 0);
  const std::string log = read_log();
  EXPECT_NE(log.find("cc_GetLastError error code: 2\n"), std::string::npos);
  // The system's text for the code, in the user's language as the system has it.
  EXPECT_NE(log.find(std::strerror(ENOENT)), std::string::npos);

  // A text window that cannot be written leaves its error in the log too.
  host_.text.broken = true;
  // The write fails and its own error, 5 (EIO on Linux), is logged by the same call.
  text_window_write(session_, "lost");
  EXPECT_NE(read_log().find("code: 5\n"), std::string::npos);

  // With the log closed the error is cleared and nothing is written.
  session_.program.log.close();
  set_os_error(session_, EACCES);
  cc_GetLastError(session_);
  EXPECT_EQ(session_.program.pending_os_error, 0);
}

TEST_F(TextOutputTest, DeleteReportsOnlyRefusalsAndCopyReplacesTheTarget) {
  // Neither 0 nor -1, so the 0 expected below has to come from os_delete_file.
  int status = 7;
  const std::string missing = (dir_ / "missing.txt").string();
  // The length given leaves out the three blanks. A file that is already gone counts as deleted.
  os_delete_file(session_, missing + "   ", static_cast<int>(missing.size()), status);
  EXPECT_EQ(status, 0);

  const auto readonly = dir_ / "readonly.txt";
  std::ofstream(readonly) << "keep";
  // On Linux, removing a file needs write permission on its folder, not on the file, so the
  // refusal has to come from os_delete_file itself.
  fs::permissions(readonly, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  os_delete_file(session_, readonly.string(), static_cast<int>(readonly.string().size()), status);
  EXPECT_EQ(status, -1);
  EXPECT_TRUE(fs::exists(readonly));

  const auto source = dir_ / "a.txt";
  const auto target = dir_ / "b.txt";
  std::ofstream(source) << "new";
  std::ofstream(target) << "old contents";
  os_copy_file(session_, source.string() + "  ", target.string(), status);
  EXPECT_EQ(status, 0);
  std::ifstream in(target);
  std::string copied;
  in >> copied;
  EXPECT_EQ(copied, "new");
  os_delete_file(session_, source.string(), static_cast<int>(source.string().size()), status);
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(fs::exists(source));

  os_copy_file(session_, (dir_ / "none.txt").string(), target.string(), status);
  EXPECT_EQ(status, -1);
  EXPECT_NE(session_.program.pending_os_error, 0);

  // A copy that does not fit leaves the target as it was, and no other file.
  std::ofstream(source) << std::string(5000, 'n');
  // Room for 1000 bytes against a source of 5000, so the copy runs out of space midway.
  host_.disk.fill_after(dir_.string(), 1000);
  session_.program.pending_os_error = 0;
  os_copy_file(session_, source.string(), target.string(), status);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(session_.program.pending_os_error, ENOSPC);
  std::ifstream kept(target);
  std::string text;
  kept >> text;
  EXPECT_EQ(text, "new");
  // The three are readonly.txt, a.txt and b.txt; a half-written copy left behind would make four.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 3);
}

}  // namespace
}  // namespace wyndra
