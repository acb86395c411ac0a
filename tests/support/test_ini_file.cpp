/*
 * Checks the INI reader and writer against exact bytes on disk. A table of cases writes a start
 * text, runs reads and writes on a TIniFile, calls Release, and compares the file, which shows the
 * normalised form: CRLF lines, comments dropped and a blank line after each section. A second
 * table does the same for each detected text encoding. Faults come from ForwardingOs subclasses
 * installed with ScopedOs, which change only the calls they override; they show that a failed
 * write throws and keeps the old file, and a failed read throws without any write.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "fixtures/forwarding_os.h"
#include "fixtures/temp_folder.h"
#include "support/errors.h"
#include "support/ini_file.h"

namespace {

using Strings = std::vector<std::string>;

// One file: its text on disk before, what the operation does (reads are checked inside),
// and the text on disk after release.
struct IniCase {
  // Used by PrintTo and as the generated test name, so it must be a valid identifier.
  const char* name;
  // Left empty when no file should exist before the TIniFile is made.
  std::string before;
  std::function<void(TIniFile&)> act;
  std::string after;
};

const IniCase kCases[] = {
    {"NormalisedWhenOnlyRead",
     "top=dropped\r\n; a comment\r\n\r\n  [ Main ]  \n  a  =  1 \r b=2\r\n;x=y\r\n"
     "\t[Other]\r\n  line without equals  \r\nv = x = y \r\n",
     [](TIniFile& ini) {
       // Key and value are trimmed, and a lone \r ends a line just as \r\n does, so "b=2" is its
       // own line.
       EXPECT_EQ(ini.ReadString("Main", "a", "?"), "1");
       // A pair before the first section belongs to no section and is dropped.
       EXPECT_EQ(ini.ReadString("Main", "top", "?"), "?");
       // The split is at the first '=', so inner blanks and later '=' stay in the value.
       EXPECT_EQ(ini.ReadString("Other", "v", "?"), "x = y");
       // A line without '=' is kept in the file but is no key.
       EXPECT_EQ(ini.ReadString("Other", "line without equals", "?"), "?");
       EXPECT_EQ(ini.ReadSection("Other"), Strings{"v"});
       EXPECT_EQ(ini.ReadSections(), (Strings{"Main", "Other"}));
     },
     "[Main]\r\na=1\r\nb=2\r\n\r\n[Other]\r\nline without equals\r\nv=x = y\r\n\r\n"},

    {"SectionsAndKeysIgnoreCase", "[mods]\r\nMyMod=5\r\n",
     [](TIniFile& ini) {
       // Section and key names are matched without regard to case.
       EXPECT_EQ(ini.ReadInteger("MODS", "MYMOD", -1), 5);
       EXPECT_TRUE(ini.ValueExists("Mods", "mymod"));
       ini.WriteInteger("MODS", "mymod", 6);  // same line, the writer's spelling
       ini.WriteInteger("MODS", "Other", 7);
     },
     "[mods]\r\nmymod=6\r\nOther=7\r\n\r\n"},

    {"Latin1LettersIgnoreCase", "[\xC4RGER]\r\n\xC9\x63ole=1\r\n",
     [](TIniFile& ini) { EXPECT_EQ(ini.ReadString("\xC3\xA4rger", "\xC3\xA9\x63OLE", "?"), "1"); },
     "[\xC4RGER]\r\n\xC9\x63ole=1\r\n\r\n"},

    {"LastDuplicateIsReadAndChanged", "[S]\r\nk=1\r\nK=2\r\n[s]\r\nk=3\r\nk=4\r\n",
     [](TIniFile& ini) {
       // "S" and "s" fold together, so the last k across both sections, k=4, wins.
       EXPECT_EQ(ini.ReadString("S", "k", "?"), "4");
       // This rewrites the k=4 line, which is the one read above.
       ini.WriteString("S", "K", "9");
       ini.DeleteKey("s", "k");  // the changed line goes; the one before it shows through
       EXPECT_EQ(ini.ReadString("S", "k", "?"), "3");
       // Sections are still listed separately, as each is spelled on disk.
       EXPECT_EQ(ini.ReadSections(), (Strings{"S", "s"}));
     },
     "[S]\r\nk=1\r\nK=2\r\n\r\n[s]\r\nk=3\r\n\r\n"},

    {"EqualsInKeyIsStoredAsGreaterThan", "[MODS]\r\n",
     [](TIniFile& ini) {
       // '=' in a key is stored as '>', so "A=B" becomes "A>B" and "C==D" becomes "C>>D".
       ini.WriteInteger("MODS", "A=B", 7);
       ini.WriteInteger("MODS", "C==D", 8);
       EXPECT_EQ(ini.ReadInteger("MODS", "A=B", -1), 7);
       // Lookups map '=' the same way and fold case, so "a>b" finds "A>B".
       EXPECT_EQ(ini.ReadInteger("MODS", "a>b", -1), 7);
       EXPECT_EQ(ini.ReadSection("MODS"), (Strings{"A>B", "C>>D"}));
       // "C=>D" maps to "C>>D", so this deletes that key.
       ini.DeleteKey("MODS", "C=>D");
     },
     "[MODS]\r\nA>B=7\r\n\r\n"},

    {"NewKeysAtSectionEndNewSectionsAtFileEnd", "[A]\r\nx=1\r\n[B]\r\ny=2\r\n",
     [](TIniFile& ini) {
       // A new key goes to the end of its section, not to the end of the file.
       ini.WriteString("a", "z", "3");
       // Changing a value also takes the writer's spelling of the key.
       ini.WriteString("A", "X", "changed");
       ini.WriteBool("New One", "flag", true);
       // Booleans are written as 1 and 0.
       ini.WriteBool("New One", "off", false);
     },
     "[A]\r\nX=changed\r\nz=3\r\n\r\n[B]\r\ny=2\r\n\r\n[New One]\r\nflag=1\r\noff=0\r\n\r\n"},

    {"DeleteLeavesEmptySection", "[A]\r\nx=1\r\n[B]\r\ny=2\r\n",
     [](TIniFile& ini) {
       // Deleting the only key leaves the section header in place.
       ini.DeleteKey("A", "x");
       ini.DeleteKey("A", "missing");
       // A missing key or section is no error.
       ini.DeleteKey("Missing", "y");
       EXPECT_FALSE(ini.ValueExists("A", "x"));
       EXPECT_TRUE(ini.ReadSection("A").empty());
     },
     "[A]\r\n\r\n[B]\r\ny=2\r\n\r\n"},

    {"UnsignedAboveInt32MaxWrittenAsNegative", "",
     [](TIniFile& ini) {
       // Values are kept to 32 bits: 4294967295 - 4294967296 = -1.
       ini.WriteInteger("MODS", "max", 4294967295LL);
       // 3000000000 - 4294967296 = -1294967296.
       ini.WriteInteger("MODS", "stamp", 3000000000LL);
       // 2147483648 is one above INT32_MAX, so it wraps to INT32_MIN.
       ini.WriteInteger("MODS", "edge", 2147483648LL);
       ini.WriteInteger("MODS", "plain", 1700000000);
       // Reading gives back the same wrapped 32-bit value.
       EXPECT_EQ(ini.ReadInteger("MODS", "stamp", 0), static_cast<int32_t>(3000000000u));
     },
     "[MODS]\r\nmax=-1\r\nstamp=-1294967296\r\nedge=-2147483648\r\nplain=1700000000\r\n\r\n"},

    // A line break in a value would come back as lines of its own, even a section.
    {"LineBreaksInValuesDoNotSplitTheFile", "",
     [](TIniFile& ini) { ini.WriteString("S", "k\r\n[X]", "a\nb=c"); },
     "[S]\r\nk  [X]=a b=c\r\n\r\n"},
};

// Lets gtest print a case by its name rather than by its bytes.
void PrintTo(const IniCase& c, std::ostream* os) { *os << c.name; }

class IniFileCases : public testing::TestWithParam<IniCase> {};

TEST_P(IniFileCases, TextOnDiskAfterRelease) {
  TempFolder temp;
  const IniCase& c = GetParam();
  // Without a start text no file is written, which covers the missing-file path.
  if (!c.before.empty()) temp.Write("JSGME.INI", c.before);
  {
    TIniFile ini(temp / "JSGME.INI");
    c.act(ini);
    // Release writes the file; this is done before the block ends so that the destructor has
    // nothing left to write.
    ini.Release();
  }
  EXPECT_EQ(temp.Read("JSGME.INI"), c.after);
}

// Test names come from the case names.
INSTANTIATE_TEST_SUITE_P(Table, IniFileCases, testing::ValuesIn(kCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(IniFile, NumbersAsRead) {
  struct NumberCase {
    const char* text;
    int32_t expected;  // 99 = the default
  };
  // Hex reads up to 32 bits and wraps to signed, as 0xFFFFFFFF gives -1. A sign is allowed only on
  // decimals. Anything out of range, partial or empty gives the default.
  const NumberCase cases[] = {
      {"0x41", 65},
      {"0XfF", 255},
      {"0xFFFFFFFF", -1},
      {"0x80000000", INT32_MIN},
      {"0x000000041", 65},
      {"0x", 99},
      {"0x100000000", 99},
      {"0x1G", 99},
      {"-0x10", 99},
      {"12a", 99},
      {"", 99},
      {"-", 99},
      {"+12", 12},
      {"-2147483648", INT32_MIN},
      {"2147483647", INT32_MAX},
      {"2147483648", 99},
      {"-2147483649", 99},
      {"99999999999999999999", 99},
      {"007", 7},
      {"1 2", 99},
  };
  TempFolder temp;
  // All cases go into one file under keys k0, k1, and so on, so a single TIniFile reads them all.
  std::string text = "[N]\r\n";
  for (size_t i = 0; i < std::size(cases); ++i) {
    text += "k" + std::to_string(i) + "=" + cases[i].text + "\r\n";
  }
  temp.Write("n.ini", text);
  TIniFile ini(temp / "n.ini");
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(ini.ReadInteger("N", "k" + std::to_string(i), 99), cases[i].expected)
        << '"' << cases[i].text << '"';
  }
  // Release is called explicitly, so the destructor does not write.
  ini.Release();
}

TEST(IniFile, BooleansAreIntegersNonZeroTrue) {
  TempFolder temp;
  temp.Write("b.ini", "[B]\r\none=1\r\nzero=0\r\nneg=-5\r\nhex=0x10\r\nword=yes\r\n");
  TIniFile ini(temp / "b.ini");
  EXPECT_TRUE(ini.ReadBool("B", "one", false));
  EXPECT_FALSE(ini.ReadBool("B", "zero", true));
  EXPECT_TRUE(ini.ReadBool("B", "neg", false));
  EXPECT_TRUE(ini.ReadBool("B", "hex", false));
  // "yes" is not an integer, so the default is returned whatever it is.
  EXPECT_TRUE(ini.ReadBool("B", "word", true));
  EXPECT_FALSE(ini.ReadBool("B", "word", false));
  EXPECT_TRUE(ini.ReadBool("B", "missing", true));
}

TEST(IniFile, MissingFileReleasedUnchangedBecomesEmptyFile) {
  TempFolder temp;
  {
    TIniFile ini(temp / "JSGME.INI");
    // Reading a missing file returns the default and does not throw.
    EXPECT_EQ(ini.ReadString("MODS FOLDER", "Name", "MODS"), "MODS");
  }  // the destructor writes when Release was not called
  ASSERT_TRUE(temp.Exists("JSGME.INI"));
  // Released with no keys, the file is written empty.
  EXPECT_EQ(temp.Read("JSGME.INI"), "");
}

// --- encodings ----------------------------------------------------------------------

std::string Utf16(const std::u16string& text, bool bigEndian) {
  // The byte order mark comes first, followed by each UTF-16 unit in the chosen byte order;
  // characters beyond 16 bits arrive already split into surrogate pairs by the u16string.
  std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (char16_t unit : text) {
    char hi = static_cast<char>(unit >> 8);
    char lo = static_cast<char>(unit & 0xFF);
    // For big-endian the high byte goes first, otherwise the low byte.
    out += bigEndian ? hi : lo;
    out += bigEndian ? lo : hi;
  }
  return out;
}

struct EncodingCase {
  const char* name;
  std::string bytes;     // the file as found, in normal form so it must come back unchanged
  std::string expected;  // ReadString("S", "k") in UTF-8
  TextEncoding encoding;
};

const EncodingCase kEncodings[] = {
    {"Utf8Bom", "\xEF\xBB\xBF[S]\r\nk=\xD0\x96 \xE2\x82\xAC\r\n\r\n", "\xD0\x96 \xE2\x82\xAC",
     TextEncoding::Utf8Bom},
    {"Utf16LE", Utf16(u"[S]\r\nk=\u00FC\u20AC\U0001F600\r\n\r\n", false),
     "\xC3\xBC\xE2\x82\xAC\xF0\x9F\x98\x80", TextEncoding::Utf16LE},
    {"Utf16BE", Utf16(u"[S]\r\nk=\u0416\r\n\r\n", true), "\xD0\x96", TextEncoding::Utf16BE},
    // Every byte above 0x7F, the five that Windows-1252 leaves undefined included.
    {"AnsiHighBytes",
     [] {
       std::string value;
       // All 128 high bytes in order, 0x80 to 0xFF.
       for (int b = 0x80; b <= 0xFF; ++b) value += static_cast<char>(b);
       return "[S]\r\nk=" + value + "\r\n\r\n";
     }(),
     "\xE2\x82\xAC\xC2\x81",  // the euro sign, then U+0081 as Windows reads 0x81
     TextEncoding::Ansi},
};

void PrintTo(const EncodingCase& c, std::ostream* os) { *os << c.name; }

class IniFileEncodings : public testing::TestWithParam<EncodingCase> {};

TEST_P(IniFileEncodings, ReadInEncodingAndWrittenBackByteForByte) {
  TempFolder temp;
  const EncodingCase& c = GetParam();
  temp.Write("e.ini", c.bytes);
  {
    TIniFile ini(temp / "e.ini");
    // The encoding is detected when the file is read.
    EXPECT_EQ(ini.Encoding(), c.encoding);
    std::string value = ini.ReadString("S", "k", "");
    // Only the prefix is compared, because the ANSI value goes on with the rest of the high bytes.
    EXPECT_EQ(value.substr(0, c.expected.size()), c.expected);
    ini.Release();
  }
  // A file already in normal form comes back byte for byte in its own encoding.
  EXPECT_EQ(temp.Read("e.ini"), c.bytes);
}

INSTANTIATE_TEST_SUITE_P(Table, IniFileEncodings, testing::ValuesIn(kEncodings),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(IniFile, TextAnsiCannotHoldIsWrittenAsUtf8WithBom) {
  TempFolder temp;
  // The existing file is single-byte ANSI.
  temp.Write("JSGME.INI", "[MODS]\r\nCaf\xE9=1\r\n");
  const std::string cyrillic = "\xD0\x9C\xD0\xBE\xD0\xB4";  // a mod name in Cyrillic
  {
    TIniFile ini(temp / "JSGME.INI");
    // This name cannot be held in the code page, so the whole file must change encoding.
    ini.WriteInteger("MODS", cyrillic, 2);
    ini.Release();
    // The encoding switches when Release writes the file.
    EXPECT_EQ(ini.Encoding(), TextEncoding::Utf8Bom);
  }
  EXPECT_EQ(temp.Read("JSGME.INI"),
            "\xEF\xBB\xBF[MODS]\r\nCaf\xC3\xA9=1\r\n" + cyrillic + "=2\r\n\r\n");
  TIniFile again(temp / "JSGME.INI");
  EXPECT_EQ(again.ReadInteger("MODS", cyrillic, -1), 2);
  // The file read back is UTF-8, and lookups still fold case.
  EXPECT_EQ(again.ReadInteger("MODS", "caf\xC3\x89", -1), 1);
}

TEST(IniFile, NewFileThatFitsIsAnsiWithoutBom) {
  TempFolder temp;
  {
    TIniFile ini(temp / "new.ini");
    ini.WriteString("S", "k", "\xE2\x82\xAC 5");  // the euro sign is in the code page
    ini.Release();
  }
  // A new file whose text fits the code page is written as ANSI bytes without a BOM.
  EXPECT_EQ(temp.Read("new.ini"), "[S]\r\nk=\x80 5\r\n\r\n");
}

// --- failures -----------------------------------------------------------------------

class FailingWrites : public ForwardingOs {
 public:
  int writes = 0;
  // Every atomic write fails with ENOSPC and is counted.
  OsError WriteFileAtomic(const std::string&, const std::string&) override {
    ++writes;
    return OsError{ENOSPC};
  }
};

TEST(IniFile, FailedWriteThrowsNamingTheFileAndKeepsTheOldOne) {
  TempFolder temp;
  const std::string old = "; hand-written\r\n[MODS]\r\nA=1\r\n";
  temp.Write("JSGME.INI", old);
  FailingWrites failing;
  ScopedOs scoped(failing);
  TIniFile ini(temp / "JSGME.INI");
  ini.WriteInteger("MODS", "B", 2);
  try {
    ini.Release();
    // FAIL ends the test if Release returns normally.
    FAIL() << "Release did not report the failed write";
  } catch (const EFileError& error) {
    // The message contains the full path of the file.
    EXPECT_NE(std::string(error.what()).find(temp / "JSGME.INI"), std::string::npos)
        << error.what();
  }
  // Because the write is atomic, the failed attempt leaves the old text in place.
  EXPECT_EQ(temp.Read("JSGME.INI"), old);
}

TEST(IniFile, DestructorSwallowsAFailedWrite) {
  TempFolder temp;
  temp.Write("JSGME.INI", "[MODS]\r\nA=1\r\n");
  FailingWrites failing;
  ScopedOs scoped(failing);
  EXPECT_NO_THROW({
    TIniFile ini(temp / "JSGME.INI");
    ini.WriteInteger("MODS", "B", 2);
  });
  // The destructor attempts its write exactly once.
  EXPECT_EQ(failing.writes, 1);
  EXPECT_EQ(temp.Read("JSGME.INI"), "[MODS]\r\nA=1\r\n");
}

// A file that exists but cannot be read must not be taken for an empty one: writing
// that back would wipe the user's settings.
class FailingReads : public ForwardingOs {
 public:
  int writes = 0;
  // Every read fails with EACCES, even though the file exists.
  OsError ReadFile(const std::string&, std::string&) override { return OsError{EACCES}; }
  OsError WriteFileAtomic(const std::string& path, const std::string& data) override {
    ++writes;
    // Writes are passed through, so any write would really reach the disk and be counted.
    return ForwardingOs::WriteFileAtomic(path, data);
  }
};

TEST(IniFile, UnreadableFileThrowsAndIsNeverOverwritten) {
  TempFolder temp;
  temp.Write("JSGME.INI", "[MODS]\r\nA=1\r\n");
  FailingReads failing;
  ScopedOs scoped(failing);
  // The failed read throws from the constructor, before any TIniFile exists that could write.
  EXPECT_THROW(TIniFile ini(temp / "JSGME.INI"), EFileError);
  EXPECT_EQ(failing.writes, 0);
  EXPECT_EQ(temp.Read("JSGME.INI"), "[MODS]\r\nA=1\r\n");
}

}  // namespace
