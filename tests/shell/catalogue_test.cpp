/*
 * Checks a session's message catalogue: texts looked up by number, the language file that can
 * replace them, and the export that writes them out for translators. The fixture sets up a scratch
 * folder, a fake host that records output, beeps and file requests, and a session on that host. A
 * test puts files and switches in place, calls load_language or dumpmenu, then compares the texts,
 * the state in session.program.catalogue and what the host recorded. After a load, language_mode 1
 * goes with the built-in English and 2 with a language file. The last tests run the export, once
 * feeding its output back in as a language file.
 */
#include "base/catalogue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/folder_snapshot.h"
#include "../support/scratch_folder.h"
#include "base/session.h"
#include "platform/fake/fake_host.h"
#include "platform/text_encoding.h"

namespace wyndra {
namespace {

using testing::ScratchFolder;

// The 80-unit result without its NUL padding.
std::u16string shown(const Session& session, int n) {
  // A text that fills all 80 units has no NUL. Then find gives npos and substr returns the whole
  // text, which the test with 100 z's relies on.
  std::u16string text = get_message_text(session, n);
  EXPECT_EQ(text.size(), 80u) << "message " << n;
  return text.substr(0, text.find(u'\0'));
}

// A language file as a translator saves it: UTF-16 little-endian.
std::string utf16_file(const std::u16string& units) {
  std::string bytes;
  for (char16_t u : units) {
    // Low byte first: U+4E2D becomes the bytes 2D 4E. No byte order mark is added, so a test that
    // wants one puts U+FEFF at the start of its string.
    bytes += static_cast<char>(u & 0xff);
    bytes += static_cast<char>(u >> 8);
  }
  return bytes;
}

// Text that ends in CR LF gives no extra empty line, and empty text gives no lines. A tail without
// CR LF is kept but marked, so "a\r\nb" gives "a" and "b<no CR LF>" and a comparison with the
// plain line fails.
std::vector<std::string> split_crlf_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start) + "<no CR LF>");
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

class CatalogueTest : public ::testing::Test {
 protected:
  // The scratch folder is both program folder and current folder, so a file named without a path
  // and one looked up beside the program meet in the same place. The current folder belongs to the
  // whole process and is not set back afterwards.
  void SetUp() override {
    session.program.program_folder = folder.str();
    session.program.arguments = {folder.str() + "/wyndra"};
    std::filesystem::current_path(folder.path());
  }
  void load_with_arguments(std::vector<std::string> switches, int mode) {
    // Keeps only the program's own name, so switches from an earlier call do not pile up when a
    // test loads several times.
    session.program.arguments.resize(1);
    session.program.arguments.insert(session.program.arguments.end(), switches.begin(),
                                     switches.end());
    load_language(session, mode);
  }

  ScratchFolder folder;
  // Must stay above session: members are built in the order of declaration, and session is
  // constructed from host.
  platform::fake::FakeHost host;
  Session session{host};
};

TEST_F(CatalogueTest, BuiltInTextsAreKeptExactly) {
  EXPECT_EQ(shown(session, 1), u"Invalid Envelope flag  in mandrel file");
  EXPECT_EQ(shown(session, 601), u" Wind Angle Sequence");
  EXPECT_EQ(shown(session, 645), u" 5:   AXY");
  EXPECT_EQ(shown(session, 1805), u"Fran\u00e7ais/Espa\u00f1ol/Portugu\u00eas...");
  EXPECT_EQ(shown(session, 311), u"Wyndra Message");
  EXPECT_FALSE(shown(session, 1809).empty());
  // Numbers without a text, zero and negative ones among them, must still give 80 units, since
  // shown checks the size before it cuts the padding.
  for (int n : {40, 786, 1000, 1812, 0, -5, 2500}) EXPECT_EQ(shown(session, n), u"") << n;

  session.program.catalogue.custom_message_text = "Enter the tool angle   ";
  // Unlike -5 above, -1 selects the custom text, and its trailing blanks are dropped.
  EXPECT_EQ(shown(session, -1), u"Enter the tool angle");

  // The English text as a field: Latin-1, blank-padded to 80.
  const std::string english = catalogue_text_english(session, 1805);
  EXPECT_EQ(english.size(), 80u);
  EXPECT_EQ(english.substr(0, 5), "Fran\xe7");
}

TEST_F(CatalogueTest, StartUpWithoutSwitchesGivesEnglishWithItsLengths) {
  load_language(session, 0);
  EXPECT_EQ(session.program.catalogue.language_mode, 1);
  EXPECT_EQ(session.program.catalogue.message_lengths[311], 14);
  // The leading blank counts: 1 + 19 characters make 20.
  EXPECT_EQ(session.program.catalogue.message_lengths[601], 20);
  EXPECT_EQ(session.program.catalogue.message_lengths[40], 0);
  EXPECT_TRUE(host.text.lines().empty());
}

// As the cases show, the value needs only to begin with "yes" in either case, while the switch
// itself must be in lower case.
TEST_F(CatalogueTest, NumberPrefixFollowsTheNostrSwitch) {
  const std::string long_value(31, 'y');
  struct Case {
    std::vector<std::string> switches;
    bool prefixed;
  } cases[] = {
      {{"/nostr", "yes"}, true},
      {{"/nostr", "YES"}, true},
      {{"/nostr", "Yessir"}, true},
      {{"/units", "mm", "/nostr", "yEs"}, true},
      {{"/nostr", long_value, "/nostr", "yes"}, true},  // too long: the scan goes on
      {{"/nostr", "ye"}, false},
      {{"/nostr", "no"}, false},
      {{"/nostr"}, false},
      {{"/NOSTR", "yes"}, false},
      {{"/nostr", "no", "/nostr", "yes"}, false},  // the first pair decides
      {{}, false},
  };
  for (const auto& c : cases) {
    load_with_arguments(c.switches, 1);
    const std::string expected = c.prefixed ? "311!Wyndra Message" : "Wyndra Message";
    EXPECT_EQ(platform::utf16_to_utf8(shown(session, 311)), expected)
        << ::testing::PrintToString(c.switches);
    // The stored length includes the prefix: "311!" and the 14 characters of the text make 18.
    EXPECT_EQ(session.program.catalogue.message_lengths[311], static_cast<int>(expected.size()));
    // With the prefix on, a number that has no text is no longer empty.
    EXPECT_EQ(platform::utf16_to_utf8(shown(session, 1000)), c.prefixed ? "1000!" : "");
  }
}

TEST_F(CatalogueTest, LanguageFileReplacesTheTextsItHolds) {
  std::u16string file = u"\ufeff";
  file += u"00311,Meldungen\r\n";
  file += u"00002,abc00001,rest of two\r\n";  // the key of 1 first occurs inside line 2
  file += u"00001,own line of one\r\n";
  file += u"00007," + std::u16string(100, u'z') + u"\r\n";
  file += u"00008,\r\n";
  file += u"00009,  \u00dcbersetzt \u4e2d  \r\n";
  file += u"900005,five inside a longer number\r\n";  // "00005," starts at its second digit
  file += u"00010,last line without end";
  ScratchFolder::write(folder / "lang_de.txt", utf16_file(file));

  load_with_arguments({"/lang", "lang_de.txt"}, 0);

  EXPECT_EQ(session.program.catalogue.language_mode, 2);
  EXPECT_EQ(host.text.lines(),
            (std::vector<std::string>{"-", "/lang " + folder.str() + "/lang_de.txt"}));
  EXPECT_EQ(shown(session, 311), u"Meldungen");
  EXPECT_EQ(session.program.catalogue.message_lengths[311], 9);
  // The key "00001," is looked for anywhere in the file, and the text runs from its first
  // occurrence to the line end. The line that really starts with 00001 is therefore not used.
  EXPECT_EQ(shown(session, 1), u"rest of two");
  EXPECT_EQ(shown(session, 2), u"abc00001,rest of two");
  // The 100 units in the file are cut to the 80 that a message holds.
  EXPECT_EQ(shown(session, 7), std::u16string(80, u'z'));
  EXPECT_EQ(shown(session, 9), u"  \u00dcbersetzt \u4e2d  ");
  EXPECT_EQ(shown(session, 5), u"five inside a longer number");
  // Not in the file, empty, or without a line end: the English text.
  EXPECT_EQ(shown(session, 3), u"Invalid Number of X,R points");
  EXPECT_EQ(shown(session, 8), u"You can Right Click the Graphics Window to Delete Fibre");
  EXPECT_EQ(shown(session, 10), u"Fibre at free edge");
  EXPECT_EQ(shown(session, 40), u"");

  // Back to English: nothing of the file is left.
  load_language(session, 1);
  EXPECT_EQ(session.program.catalogue.language_mode, 1);
  EXPECT_EQ(shown(session, 311), u"Wyndra Message");
  EXPECT_EQ(shown(session, 1), u"Invalid Envelope flag  in mandrel file");
}

TEST_F(CatalogueTest, UnopenableLanguageFileFallsBackToEnglishWithMessageAndBeep) {
  // Outside the program folder: a name with a path in it is refused even
  // though the file exists.
  ScratchFolder::write(folder / "outside.txt", utf16_file(u"00311,Hijacked\r\n"));
  session.program.program_folder = (folder / "program").string();
  std::filesystem::create_directories(folder / "program");
  const std::string program = session.program.program_folder;
  struct Case {
    std::string name;
    int beep_off;
  } cases[] = {{"missing.txt", 0}, {"../outside.txt", 0}, {"missing.txt", 1}};
  for (const auto& c : cases) {
    // The lines are compared as a whole and the beeps counted, so both must start empty for each
    // case.
    host.text = {};
    host.sys.beeps.clear();
    session.program.beep_off = c.beep_off;
    load_with_arguments({"/lang", c.name}, 0);
    EXPECT_EQ(session.program.catalogue.language_mode, 1);
    EXPECT_EQ(shown(session, 311), u"Wyndra Message");
    EXPECT_EQ(host.text.lines(),
              (std::vector<std::string>{"-", "/lang " + program + "/" + c.name,
                                        "Error opening file >", program + "/" + c.name}));
    // beep_off silences only the beep; the message lines checked above are the same in all three
    // cases.
    EXPECT_EQ(host.sys.beeps.size(), c.beep_off ? 0u : 1u) << c.name;
    if (!host.sys.beeps.empty()) {
      EXPECT_EQ(host.sys.beeps[0].frequency, 1500);
      EXPECT_EQ(host.sys.beeps[0].duration, 100);
    }
  }
}

TEST_F(CatalogueTest, LanguageFileNamedInOtherCaseIsFound) {
  ScratchFolder::write(folder / "LANG_FR.TXT", utf16_file(u"00311,Message de Wyndra\r\n"));
  load_with_arguments({"/lang", "lang_fr.txt"}, 0);
  EXPECT_EQ(session.program.catalogue.language_mode, 2);
  EXPECT_EQ(shown(session, 311), u"Message de Wyndra");
}

TEST_F(CatalogueTest, ChosenLanguageFileIsLoadedFromWhereTheUserChoseIt) {
  const auto elsewhere = folder / "translations" / "lang_es.txt";
  ScratchFolder::write(elsewhere, utf16_file(u"00311,Mensaje\r\n"));
  host.files.queue(elsewhere.string());
  // Mode -1 takes the file from the host's file chooser instead of the /lang switch.
  load_language(session, -1);
  EXPECT_EQ(session.program.catalogue.language_mode, 2);
  EXPECT_EQ(shown(session, 311), u"Mensaje");
  ASSERT_EQ(host.files.requests.size(), 1u);
  EXPECT_EQ(host.files.requests[0].start_folder, folder.str());
  EXPECT_EQ(host.files.requests[0].filters[0].caption, "Language File (Unicode text)");

  // A cancelled chooser does not keep the Spanish texts loaded before: the session returns to
  // English.
  host.files.queue(std::nullopt);
  load_language(session, -1);
  EXPECT_EQ(session.program.catalogue.language_mode, 1);
  EXPECT_EQ(shown(session, 311), u"Wyndra Message");
}

TEST_F(CatalogueTest, ExportedStringsLoadBackAsTheSameTexts) {
  dumpmenu(session);
  EXPECT_EQ(host.text.lines(),
            (std::vector<std::string>{"dumpmenu start", "dumpmenu end", "dump logicals start",
                                      "dump logicals end"}));
  const std::string fields = ScratchFolder::read(folder / "LOGI.TXT");
  EXPECT_EQ(fields.substr(0, fields.find('\n')), " @@FEED@@");

  // Every built-in text has at least two characters, so each gets its line.
  std::size_t builtin_texts = 0;
  for (int n = 1; n <= kMessageCount; ++n)
    if (!shown(session, n).empty()) ++builtin_texts;
  // A lower bound, so that the comparisons below cannot pass on a nearly empty catalogue.
  EXPECT_GE(builtin_texts, 866u);
  const std::string exported = ScratchFolder::read(folder / "LANG1.TXT");
  const std::vector<std::string> lines = split_crlf_lines(exported);
  ASSERT_EQ(lines.size(), builtin_texts);
  EXPECT_EQ(lines[0], "00001,Invalid Envelope flag  in mandrel file");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "00601, Wind Angle Sequence"), lines.end());
  // The literal is split because a hex escape takes in every hex digit that follows: in "\xe7ais"
  // the a would become part of the number.
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "01805,Fran\xe7"
                      "ais/Espa\xf1"
                      "ol/Portugu\xea"
                      "s..."),
            lines.end());

  // The translator's step: the same lines saved as UTF-16.
  ScratchFolder::write(folder / "lang_en.txt", utf16_file(platform::latin1_to_utf16(exported)));
  // A second session that loads no language file gives the built-in texts to compare with.
  Session english(host);
  load_with_arguments({"/lang", "lang_en.txt"}, 0);
  ASSERT_EQ(session.program.catalogue.language_mode, 2);
  int from_file = 0;
  for (int n = 1; n <= kMessageCount; ++n) {
    EXPECT_EQ(shown(session, n), shown(english, n)) << "message " << n;
    // Equal texts alone would prove little, since a number not found in the file falls back to the
    // same English. A length and an offset above zero show that the text was taken from the file.
    if (session.program.catalogue.message_lengths[n] > 0 &&
        session.program.catalogue.message_offsets[n] > 0)
      ++from_file;
  }
  EXPECT_EQ(from_file, static_cast<int>(builtin_texts));
}

TEST_F(CatalogueTest, ExportWithNumbersGivesEveryNumberALine) {
  load_with_arguments({"/nostr", "yes"}, 1);
  dumpmenu(session);
  const std::vector<std::string> lines =
      split_crlf_lines(ScratchFolder::read(folder / "LANG1.TXT"));
  // Numbers without a text get a line too, as the prefix gives them content. Line index i thus
  // holds number i + 1, as in lines[999] for 1000.
  ASSERT_EQ(lines.size(), 11000u);
  EXPECT_EQ(lines[0], "00001,1!Invalid Envelope flag  in mandrel file");
  EXPECT_EQ(lines[999], "01000,1000!");
  EXPECT_EQ(lines[10999], "11000,11000!");
}

TEST_F(CatalogueTest, ExportThatCannotCreateItsFileSaysSo) {
  std::filesystem::create_directories(folder / "LANG1.TXT");  // a folder in the way
  dumpmenu(session);
  const auto lines = host.text.lines();
  // Stops the test before lines[1] and lines[2] are read from a list that is too short.
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[1], "Error opening file >");
  EXPECT_EQ(lines[2], "LANG1.TXT");
  // The failed text export does not keep the second export, of the logicals, from running to its
  // end.
  EXPECT_EQ(lines.back(), "dump logicals end");
}

TEST_F(CatalogueTest, AnExportThatFailsKeepsTheEarlierFilesAndSaysSo) {
  ScratchFolder::write(folder / "LANG1.TXT", "00001,earlier\r\n");
  ScratchFolder::write(folder / "LOGI.TXT", " @@EARLIER@@\n");
  // Taken after the earlier files are written and before the disk fills, so the final comparison
  // covers the folder as a whole and not just the two files.
  const auto before = testing::folder_snapshot(folder.path());
  host.disk.fill_after(folder.str(), 100);
  dumpmenu(session);
  EXPECT_EQ(host.text.lines(),
            (std::vector<std::string>{"dumpmenu start", "Error writing file >", "LANG1.TXT",
                                      "dumpmenu end", "dump logicals start", "Error writing file >",
                                      "LOGI.TXT", "dump logicals end"}));
  EXPECT_EQ(testing::folder_snapshot(folder.path()), before);
}

}  // namespace
}  // namespace wyndra
