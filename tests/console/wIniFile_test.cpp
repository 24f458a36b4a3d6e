// INI settings files on disk: reading, writing, and saves that keep the rest.
#include "wIniFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>

#include "FileSizeLimit.h"
#include "wIniFileSeams.h"

namespace {

namespace fs = std::filesystem;

// Fixture giving each test a fresh directory under the system temp directory and a settings path
// inside it that does not exist yet; TearDown removes the whole directory, so links, fifos and
// hard links that tests make there go with it.
class IniFileTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string Tmpl = (fs::temp_directory_path() / "tarvello-ini-XXXXXX").string();
    // mkdtemp rewrites the trailing XXXXXX in place, which is why the template is a mutable string
    // passed by data(); a null result fails the assertion and stops SetUp.
    ASSERT_NE(mkdtemp(Tmpl.data()), nullptr);
    Dir = Tmpl;
    Path = (Dir / "tarvello.ini").string();
  }
  void TearDown() override { fs::remove_all(Dir); }

  void Put(const std::string& Text) {
    // Binary mode writes CR and LF bytes exactly as given, which the line-end tests depend on.
    std::ofstream F(Path, std::ios::binary);
    F << Text;
  }
  std::string Get() const {
    // Reads the file back in binary so byte-for-byte comparisons see every CR and a missing final
    // line end.
    std::ifstream F(Path, std::ios::binary);
    std::stringstream S;
    S << F.rdbuf();
    return S.str();
  }

  fs::path Dir;
  std::string Path;
};

// Reads from an absent file return each default and do not create it; only UpdateFile does. With
// no file to follow, sections appear in order of first write, separated by a blank line, with LF
// line ends.
TEST_F(IniFileTest, MissingFileReadsDefaultsAndSaveCreatesIt) {
  TIniFile Ini(Path);
  EXPECT_EQ(Ini.ReadString("Sauce", "Title", "none"), "none");
  EXPECT_EQ(Ini.ReadInteger("Various", "Tabs", 2), 2);
  EXPECT_TRUE(Ini.ReadBool("Various", "PGKeys", true));
  EXPECT_FALSE(fs::exists(Path));
  Ini.WriteString("Sauce", "Title", "My Art");
  Ini.WriteInteger("Various", "Tabs", 4);
  ASSERT_TRUE(Ini.UpdateFile());
  EXPECT_EQ(Get(), "[Sauce]\nTitle=My Art\n\n[Various]\nTabs=4\n");
}

TEST_F(IniFileTest, RoundTripOfEveryKind) {
  // Raw holds bytes above 127, a space, pipes and an equals sign, so the round trip shows all of
  // them are stored and read back unchanged, including an '=' after the first.
  const std::string Raw = "\xb0\xb1\xb2 \xdb|01|15 =x";
  {
    TIniFile Ini(Path);
    Ini.WriteString("Sauce", "Title", Raw);
    Ini.WriteString("Sauce", "Empty", "");
    Ini.WriteInteger("Transparent", "Attribute", 300);
    Ini.WriteInteger("Transparent", "Neg", -42);
    Ini.WriteBool("Various", "PGKeys", true);
    Ini.WriteBool("Sauce", "Use", false);
    ASSERT_TRUE(Ini.UpdateFile());
  }
  TIniFile Ini(Path);
  EXPECT_EQ(Ini.ReadString("Sauce", "Title", ""), Raw);
  // An empty stored value still counts as present, so ReadString gives "" rather than the default
  // "d".
  EXPECT_EQ(Ini.ReadString("Sauce", "Empty", "d"), "");
  EXPECT_EQ(Ini.ReadInteger("Transparent", "Attribute", 7), 300);
  EXPECT_EQ(Ini.ReadInteger("Transparent", "Neg", 7), -42);
  EXPECT_TRUE(Ini.ReadBool("Various", "PGKeys", false));
  EXPECT_FALSE(Ini.ReadBool("Sauce", "Use", true));
  // Integers and booleans are kept as text: 300 as "300", true as "1" and false as "0", so
  // ReadString sees exactly that.
  EXPECT_EQ(Ini.ReadString("Transparent", "Attribute", ""), "300");
  EXPECT_EQ(Ini.ReadString("Various", "PGKeys", ""), "1");
  EXPECT_EQ(Ini.ReadString("Sauce", "Use", ""), "0");
}

// Section and key names match without regard to case, and writing through another spelling updates
// the existing line while keeping the file's own spelling, as the expected "[various]" and
// "selcharset" show.
TEST_F(IniFileTest, NamesIgnoreCase) {
  Put("[various]\nselcharset=2\n");
  TIniFile Ini(Path);
  EXPECT_EQ(Ini.ReadInteger("Various", "SelCharSet", 5), 2);
  EXPECT_EQ(Ini.ReadInteger("VARIOUS", "SELCHARSET", 5), 2);
  Ini.WriteInteger("VaRiOuS", "SelCharSet", 3);
  ASSERT_TRUE(Ini.UpdateFile());
  EXPECT_EQ(Get(), "[various]\nselcharset=3\n");
}

// Prefixes select the base: $1F is 31, %101 is 5, &17 is 15, 0x10 is 16. One leading space and a
// sign are accepted. Empty text, a bare prefix or sign, trailing junk such as "1A", "0a" or "1.5",
// and values beyond int range all give the default 99.
TEST_F(IniFileTest, IntegersThroughTheNumberSyntax) {
  const struct {
    const char* Value;
    int Expected;
  } Cases[] = {
      {"12", 12},  {" 12", 12}, {"+12", 12}, {"-5", -5},  {"$1F", 31}, {"%101", 5}, {"&17", 15},
      {"0x10", 16}, {"0", 0},   {"000", 0},  {"-0", 0},   {"$0", 0},   {"0x0", 0},  {"", 99},
      {"abc", 99}, {"1A", 99},  {"0x", 99},  {"$", 99},   {"-", 99},   {"99999999999", 99},
      {"1.5", 99}, {"0a", 99},
  };
  for (const auto& C : Cases) {
    // Each case rewrites the file and opens a new TIniFile, so nothing read in one case carries
    // into the next.
    Put(std::string("[N]\nK=") + C.Value + "\n");
    TIniFile Ini(Path);
    EXPECT_EQ(Ini.ReadInteger("N", "K", 99), C.Expected) << '"' << C.Value << '"';
  }
}

// A value counts as true only when it begins with '1' ("10" is true, "yes" and "true" are false).
// An empty value and a missing key both give the default, unlike ReadString, where an empty value
// is returned as "".
TEST_F(IniFileTest, BooleansBeginWithOne) {
  const struct {
    const char* Line;
    bool DefaultFalse, DefaultTrue;
  } Cases[] = {
      {"B=1", true, true},  {"B=0", false, false}, {"B=10", true, true},  {"B=yes", false, false},
      {"B=true", false, false}, {"B=", false, true}, {"", false, true},
  };
  for (const auto& C : Cases) {
    Put(std::string("[S]\n") + C.Line + "\n");
    TIniFile Ini(Path);
    // Each line is read with both defaults: where the two expected columns agree the stored value
    // decided, and where they differ the default was used.
    EXPECT_EQ(Ini.ReadBool("S", "B", false), C.DefaultFalse) << C.Line;
    EXPECT_EQ(Ini.ReadBool("S", "B", true), C.DefaultTrue) << C.Line;
  }
}

// Comments starting with ';' or '#', sections the program never touches, and their order all
// survive a save. A new key goes after the last key line of its section, so SelCharSet lands
// before "# trailing note". A new section is added at the end after a blank line.
TEST_F(IniFileTest, SaveKeepsOtherSectionsCommentsAndOrder) {
  const std::string Before =
      "; Tarvello settings\n"
      "[Sauce]\n"
      "Title=Old\n"
      "Artist=Me\n"
      "\n"
      "[FontFx]\n"
      "1=|01|09|11|15\n"
      "; a comment inside\n"
      "2=|04|12\n"
      "\n"
      "[CaseFx3]\n"
      "Capitals=|15\n"
      "Lowers=|07\n"
      "\n"
      "[Various]\n"
      "Tabs=2\n"
      "# trailing note\n";
  Put(Before);
  TIniFile Ini(Path);
  Ini.WriteString("Sauce", "Title", "New");
  Ini.WriteString("Sauce", "Group", "Grp");
  // Writing the value already stored leaves the line as it was.
  Ini.WriteInteger("Various", "Tabs", 2);
  Ini.WriteInteger("Various", "SelCharSet", 7);
  Ini.WriteInteger("Transparent", "Char", 32);
  ASSERT_TRUE(Ini.UpdateFile());
  EXPECT_EQ(Get(),
            "; Tarvello settings\n"
            "[Sauce]\n"
            "Title=New\n"
            "Artist=Me\n"
            "Group=Grp\n"
            "\n"
            "[FontFx]\n"
            "1=|01|09|11|15\n"
            "; a comment inside\n"
            "2=|04|12\n"
            "\n"
            "[CaseFx3]\n"
            "Capitals=|15\n"
            "Lowers=|07\n"
            "\n"
            "[Various]\n"
            "Tabs=2\n"
            "SelCharSet=7\n"
            "# trailing note\n"
            "\n"
            "[Transparent]\n"
            "Char=32\n");
  // Reopening shows values made of pipes and digits read back intact.
  TIniFile Again(Path);
  EXPECT_EQ(Again.ReadString("FontFx", "1", ""), "|01|09|11|15");
  EXPECT_EQ(Again.ReadString("CaseFx3", "Lowers", ""), "|07");
}

// When every write equals the stored value, the file stays byte for byte: the spaces around "Tabs
// = 4", the CRLF ends and the missing final line end all remain. The read of 4 shows keys and
// values are trimmed when read.
TEST_F(IniFileTest, SavingUnchangedValuesLeavesTheFileByteForByte) {
  const std::string Before = "[Various]\r\n  Tabs = 4  \r\nPGKeys=1\r\n\r\n[Sauce]\r\nTitle=x";
  Put(Before);
  TIniFile Ini(Path);
  EXPECT_EQ(Ini.ReadInteger("Various", "Tabs", 2), 4);
  Ini.WriteInteger("Various", "Tabs", 4);
  Ini.WriteBool("Various", "PGKeys", true);
  Ini.WriteString("Sauce", "Title", "x");
  ASSERT_TRUE(Ini.UpdateFile());
  EXPECT_EQ(Get(), Before);
}

// Added lines take CRLF from this file. Because the file ends in CRLF after Tabs=2, the new
// section is preceded by one blank CRLF line.
TEST_F(IniFileTest, CrLfFilesKeepCrLf) {
  Put("[Sauce]\r\nTitle=A\r\n[Various]\r\nTabs=2\r\n");
  TIniFile Ini(Path);
  EXPECT_EQ(Ini.ReadString("Sauce", "Title", ""), "A");
  EXPECT_EQ(Ini.ReadInteger("Various", "Tabs", 0), 2);
  Ini.WriteString("Sauce", "Artist", "B");
  Ini.WriteString("Sauce", "Title", "C");
  Ini.WriteString("Transparent", "Char", "32");
  ASSERT_TRUE(Ini.UpdateFile());
  EXPECT_EQ(Get(), "[Sauce]\r\nTitle=C\r\nArtist=B\r\n[Various]\r\nTabs=2\r\n\r\n[Transparent]\r\nChar=32\r\n");
}

// Each existing line keeps its own end, and a file without a final end keeps that. In each case
// the added Artist line ends like the [Sauce] header line. CR followed by LF counts as one end, so
// "\r\n\r" is one CRLF line and then an empty CR line.
TEST_F(IniFileTest, EveryLineEndIsALineEndAndEachLineKeepsItsOwn) {
  const struct {
    const char* Name;
    std::string In, Out;  // Out: after Title=C is written and Artist=B added
  } Cases[] = {
      {"CR only", "[Sauce]\rTitle=A\r[Various]\rTabs=3\r",
       "[Sauce]\rTitle=C\rArtist=B\r[Various]\rTabs=3\r"},
      {"mixed", "[Sauce]\r\nTitle=A\r[Various]\nTabs=3", "[Sauce]\r\nTitle=C\rArtist=B\r\n[Various]\nTabs=3"},
      {"CR then LF is one end", "[Sauce]\nTitle=A\r\n\r[Various]\nTabs=3\n",
       "[Sauce]\nTitle=C\r\nArtist=B\n\r[Various]\nTabs=3\n"},
  };
  for (const auto& C : Cases) {
    Put(C.In);
    TIniFile Ini(Path);
    EXPECT_EQ(Ini.ReadString("Sauce", "Title", ""), "A") << C.Name;
    EXPECT_EQ(Ini.ReadInteger("Various", "Tabs", 0), 3) << C.Name;
    Ini.WriteString("Sauce", "Title", "C");
    Ini.WriteString("Sauce", "Artist", "B");
    ASSERT_TRUE(Ini.UpdateFile()) << C.Name;
    EXPECT_EQ(Get(), C.Out) << C.Name;
  }
}

// Names that hold no regular file of a sane size read as absent, without
// waiting or filling memory, and are never written over.
TEST_F(IniFileTest, OnlyARegularFileOfASaneSizeIsReadOrWritten) {
  // Opening the fifo must not block. A refused name reads as empty, and UpdateFile fails without
  // putting a regular file in the fifo's place.
  ASSERT_EQ(mkfifo(Path.c_str(), 0600), 0);
  {
    TIniFile Fifo(Path);  // returns at once: no writer is waited for
    EXPECT_TRUE(Fifo.Refused());
    EXPECT_EQ(Fifo.ReadString("Sauce", "Title", "d"), "d");
    Fifo.WriteString("Sauce", "Title", "x");
    EXPECT_FALSE(Fifo.UpdateFile());
    EXPECT_TRUE(fs::is_fifo(Path));
  }
  fs::remove(Path);
  // The link's target is a device, not a regular file, so it is refused as well and the link
  // itself is left unchanged.
  fs::create_symlink("/dev/zero", Path);
  {
    TIniFile Zero(Path);
    EXPECT_TRUE(Zero.Refused());
    EXPECT_EQ(Zero.ReadInteger("Various", "Tabs", 2), 2);
    Zero.WriteInteger("Various", "Tabs", 4);
    EXPECT_FALSE(Zero.UpdateFile());
    EXPECT_EQ(fs::read_symlink(Path), "/dev/zero");
  }
  fs::remove(Path);
  // Big is IniMaxSize + 17 bytes, over the limit, so the whole file is refused: even Tabs=5 at its
  // start is not read.
  const std::string Big = "[Various]\nTabs=5\n" + std::string(IniMaxSize, ';');
  Put(Big);
  {
    TIniFile Huge(Path);
    EXPECT_TRUE(Huge.Refused());
    EXPECT_EQ(Huge.ReadInteger("Various", "Tabs", 2), 2);
    Huge.WriteInteger("Various", "Tabs", 4);
    EXPECT_FALSE(Huge.UpdateFile());
    EXPECT_EQ(Get(), Big);
  }
  // "[Various]\nTabs=5\n" is 17 bytes, so AtCap is exactly IniMaxSize bytes, which the assertion
  // confirms; a file of exactly that size is accepted.
  const std::string AtCap = "[Various]\nTabs=5\n" + std::string(IniMaxSize - 17, ';');
  ASSERT_EQ(AtCap.size(), IniMaxSize);
  Put(AtCap);
  TIniFile Largest(Path);
  EXPECT_FALSE(Largest.Refused());
  EXPECT_EQ(Largest.ReadInteger("Various", "Tabs", 2), 5);
  // A file at the limit is never written larger: it could not be read back.
  Largest.WriteInteger("Various", "PGKeys", 1);
  // Adding a PGKeys line would grow the file past IniMaxSize, so UpdateFile fails with the size
  // message and leaves the file as it was.
  EXPECT_FALSE(Largest.UpdateFile());
  EXPECT_STREQ(Largest.WriteFailure(), SettingsTooLargeError);
  EXPECT_EQ(Get(), AtCap);
  // A change that keeps it within the limit is written.
  TIniFile Same(Path);
  // "Tabs=4" replaces "Tabs=5" with the same length, so the result is still exactly IniMaxSize
  // bytes.
  Same.WriteInteger("Various", "Tabs", 4);
  ASSERT_TRUE(Same.UpdateFile());
  EXPECT_EQ(Get().size(), IniMaxSize);
  EXPECT_EQ(TIniFile(Path).ReadInteger("Various", "Tabs", 2), 4);
  // Every other failure says only that the file could not be written.
  fs::remove(Path);
  ASSERT_EQ(mkfifo(Path.c_str(), 0600), 0);
  // Here a fresh object on a fifo reports SettingsWriteError from WriteFailure without any
  // UpdateFile call. This is distinct from the size message above.
  EXPECT_STREQ(TIniFile(Path).WriteFailure(), SettingsWriteError);
}

// Text returns exactly what SetText was given: empty text, a lone CR, mixed ends and text with no
// final end all come back unchanged.
TEST_F(IniFileTest, TextGivesBackTheBytesSetText) {
  const std::string Cases[] = {"", "a", "\r", "\n\r\n\r", "[S]\rK=V", "x\r\r\ny\n"};
  for (const std::string& C : Cases) {
    TIniFile Ini(Path);
    Ini.SetText(C);
    EXPECT_EQ(Ini.Text(), C);
  }
}

// A key added to a section with no keys goes directly after its header, before the blank line. A
// line end is added after A=1, which had none, before B=2 is appended.
TEST_F(IniFileTest, KeyInSectionWithoutKeysGoesAfterItsHeader) {
  Put("[Empty]\n\n[Other]\nA=1");
  TIniFile Ini(Path);
  Ini.WriteString("Empty", "K", "v");
  Ini.WriteString("Other", "B", "2");
  ASSERT_TRUE(Ini.UpdateFile());
  EXPECT_EQ(Get(), "[Empty]\nK=v\n\n[Other]\nA=1\nB=2\n");
}

// Loose comes before any header, so it belongs to no named section. The later [a] matches [A]
// without regard to case and adds More to it.
TEST_F(IniFileTest, KeysBelongToTheirOwnSectionOnly) {
  Put("Loose=0\n[A]\nKey=a\n[B]\nKey=b\n[a]\nMore=m\n");
  TIniFile Ini(Path);
  EXPECT_EQ(Ini.ReadString("A", "Key", ""), "a");
  EXPECT_EQ(Ini.ReadString("B", "Key", ""), "b");
  EXPECT_EQ(Ini.ReadString("A", "More", ""), "m");  // a repeated section adds to the first
  EXPECT_EQ(Ini.ReadString("A", "Loose", "none"), "none");
  EXPECT_EQ(Ini.ReadString("C", "Key", "none"), "none");
}

TEST_F(IniFileTest, ValuesTakeEverythingAfterTheFirstEqualsSign) {
  // Spaces and tabs around the key and around the value are trimmed. The value is everything after
  // the first '=', so "a=b = c" keeps its inner '=' and spaces.
  Put("[S]\nK = a=b = c \nTab\t=\t---x---x\n");
  TIniFile Ini(Path);
  EXPECT_EQ(Ini.ReadString("S", "K", ""), "a=b = c");
  EXPECT_EQ(Ini.ReadString("S", "Tab", ""), "---x---x");
}

// CR and LF are dropped from a written value, so the text stays one line. "[Various]" remains part
// of Title, and PGKeys is never set.
TEST_F(IniFileTest, LineBreaksInAValueAreLeftOut) {
  TIniFile Ini(Path);
  Ini.WriteString("Sauce", "Title", "one\r\n[Various]\nPGKeys=1");
  ASSERT_TRUE(Ini.UpdateFile());
  TIniFile Again(Path);
  EXPECT_EQ(Again.ReadString("Sauce", "Title", ""), "one[Various]PGKeys=1");
  EXPECT_FALSE(Again.ReadBool("Various", "PGKeys", false));
}

// Lines that are neither a header nor key=value are kept verbatim on save and give nothing on
// read. "[Unclosed", "[]" and "[" do not open sections.
TEST_F(IniFileTest, MalformedLinesAreKeptAndIgnored) {
  static const char Text[] =
      "garbage line\n"
      "[Unclosed\n"
      "=no key\n"
      "[]\n"
      "[Ok]\n"
      "novalue\n"
      "\x01\x02\xff\n"
      "K=v\n"
      "[\n"
      "\0bin=\0ary\n"
      "   \n";
  // The text holds NUL bytes, so the string is built with an explicit length; the -1 drops only
  // the array's terminating NUL.
  const std::string Before(Text, sizeof Text - 1);
  Put(Before);
  TIniFile Ini(Path);
  EXPECT_EQ(Ini.ReadString("Ok", "K", ""), "v");
  EXPECT_EQ(Ini.ReadString("Ok", "novalue", "d"), "d");
  EXPECT_EQ(Ini.ReadString("Unclosed", "K", "d"), "d");
  EXPECT_EQ(Ini.ReadString("", "", "d"), "d");
  // No value was written, yet UpdateFile succeeds and the file keeps every byte.
  ASSERT_TRUE(Ini.UpdateFile());
  EXPECT_EQ(Get(), Before);
}

// A link to a regular file is read through (Refused is false), but UpdateFile fails and neither
// the link nor real.ini changes.
TEST_F(IniFileTest, ALinkIsReadThroughButNeverWritten) {
  const std::string Target = (Dir / "real.ini").string();
  const std::string Text = "[Various]\r\nTabs=6\r\n[FontFx1]\r\nx=1\r\n";
  std::ofstream(Target, std::ios::binary) << Text;
  fs::create_symlink("real.ini", Path);
  {
    TIniFile Ini(Path);
    EXPECT_FALSE(Ini.Refused());
    EXPECT_EQ(Ini.ReadInteger("Various", "Tabs", 2), 6);
    Ini.WriteInteger("Various", "Tabs", 4);
    EXPECT_FALSE(Ini.UpdateFile());
  }
  EXPECT_EQ(fs::read_symlink(Path), "real.ini");
  EXPECT_EQ(Get(), Text);
  // A dangling link reads as no file, and nothing is made where it points.
  fs::remove(Path);
  fs::create_symlink("missing.ini", Path);
  {
    TIniFile Ini(Path);
    EXPECT_EQ(Ini.ReadInteger("Various", "Tabs", 2), 2);
    Ini.WriteInteger("Various", "Tabs", 4);
    EXPECT_FALSE(Ini.UpdateFile());
  }
  EXPECT_EQ(fs::read_symlink(Path), "missing.ini");
  // The dangling link stays, and no file appears at the name it points to.
  EXPECT_FALSE(fs::exists(Dir / "missing.ini"));
}

// A link put under the name after the write has checked it and before the
// new text is written is refused as one found there at the check: the file
// it names is neither written nor made, and the link stays.
TEST_F(IniFileTest, ALinkSwappedInAfterTheCheckIsRefusedAndItsTargetUntouched) {
  // Old and TargetText differ, so the checks can tell which file, if any, was written.
  const std::string Old = "[Various]\nTabs=6\n";
  const std::string TargetText = "[Various]\r\nTabs=9\r\n[FontFx1]\r\nx=1\r\n";
  const struct {
    const char* Name;
    bool OldFile;        // a regular file is under the name at the check
    bool SecondName;     // ... with a second hard link, so written in place
    const char* LinkTo;  // what the link swapped in names
    bool TargetExists;
  } Cases[] = {
      {"over the old file", true, false, "real.ini", true},
      {"over a file of two names", true, true, "real.ini", true},
      {"where no file was", false, false, "real.ini", true},
      {"a dangling link", true, false, "missing.ini", false},
  };
  // Clears the seam on every exit from the test, including an ASSERT that returns early, so no
  // later UpdateFile runs the swap callback.
  struct TSeamReset {
    ~TSeamReset() { SetIniWriteCheckedSeam(nullptr); }
  } Reset;
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    // Each case starts from an empty directory, so the entry count below sees only that case's
    // files.
    fs::remove_all(Dir);
    fs::create_directory(Dir);
    if (C.OldFile) Put(Old);
    // second.ini shares the old file's contents through a hard link; it still holding Old at the
    // end shows that contents were not changed through the swapped-in link.
    if (C.SecondName) fs::create_hard_link(Path, Dir / "second.ini");
    const fs::path Target = Dir / C.LinkTo;
    if (C.TargetExists) std::ofstream(Target, std::ios::binary) << TargetText;
    int Swaps = 0;
    // UpdateFile calls this after checking the name and before writing. It replaces whatever is
    // there with a link to C.LinkTo, and Swaps == 1 shows it ran exactly once.
    SetIniWriteCheckedSeam([&](const std::string& Name) {
      ++Swaps;
      fs::remove(Name);
      fs::create_symlink(C.LinkTo, Name);
    });
    TIniFile Ini(Path);
    Ini.WriteInteger("Various", "Tabs", 4);
    EXPECT_FALSE(Ini.UpdateFile());
    SetIniWriteCheckedSeam(nullptr);
    EXPECT_EQ(Swaps, 1);
    ASSERT_TRUE(fs::is_symlink(Path));
    EXPECT_EQ(fs::read_symlink(Path), C.LinkTo);
    auto Content = [](const fs::path& P) {
      std::ifstream F(P, std::ios::binary);
      std::stringstream S;
      S << F.rdbuf();
      return S.str();
    };
    if (C.TargetExists) {
      EXPECT_EQ(Content(Target), TargetText);
    } else {
      EXPECT_FALSE(fs::exists(fs::symlink_status(Target)));
    }
    if (C.SecondName) {
      EXPECT_EQ(Content(Dir / "second.ini"), Old);
    }
    // Nothing else was made beside them, no temporary file either.
    std::size_t Entries = 0;
    for (const auto& E : fs::directory_iterator(Dir)) (void)E, ++Entries;
    // The link itself, plus the target if one was made, plus second.ini: for "over a file of two
    // names" that is 1 + 1 + 1 = 3 entries. Any leftover temporary file would raise the count.
    EXPECT_EQ(Entries, 1u + C.TargetExists + C.SecondName);
  }
}

TEST_F(IniFileTest, AFailedWriteLeavesTheOldFileWhole) {
  // More than a page of foreign sections, so a write cut short would show.
  std::string Text = "[Various]\nTabs=6\n";
  // Each added section is at least 22 bytes ("[CaseFx1]", CRLF, "Upper=|15", CRLF), so 200 of them
  // exceed 4400 bytes, more than the 4096 allowed below.
  for (int I = 1; I <= 200; ++I) Text += "[CaseFx" + std::to_string(I) + "]\r\nUpper=|15\r\n";
  Put(Text);
  TIniFile Ini(Path);
  Ini.WriteInteger("Various", "Tabs", 4);
  {
    // The limit holds only while Full is in scope; the retry below runs without it.
    const TFileSizeLimit Full(4096);  // as a disk that fills after 4096 bytes
    EXPECT_FALSE(Ini.UpdateFile());
  }
  EXPECT_EQ(Get(), Text);
  std::size_t Entries = 0;
  for (const auto& E : fs::directory_iterator(Dir)) (void)E, ++Entries;
  EXPECT_EQ(Entries, 1u);  // no temporary file left behind
  // With room, the whole new text: the foreign sections and their line ends kept.
  ASSERT_TRUE(Ini.UpdateFile());
  std::string Want = Text;
  // Only the six bytes "Tabs=6" differ; the CRLF ends of the foreign sections are kept.
  Want.replace(Want.find("Tabs=6"), 6, "Tabs=4");
  EXPECT_EQ(Get(), Want);
}

TEST_F(IniFileTest, AFileThatCannotBeWrittenReportsFailure) {
  // The parent directory does not exist, so the write fails.
  TIniFile Ini((Dir / "no-such-dir" / "x.ini").string());
  Ini.WriteString("S", "K", "v");
  EXPECT_FALSE(Ini.UpdateFile());
  TIniFile OnDir(Dir.string());  // a directory reads as an empty file
  EXPECT_EQ(OnDir.ReadString("S", "K", "d"), "d");
  // UpdateFile fails on a directory even with no values written, unlike the malformed-lines case,
  // where an update with no changes succeeds.
  EXPECT_FALSE(OnDir.UpdateFile());
}

}  // namespace
