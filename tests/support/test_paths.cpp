// Path strings, case folding, masks and the checks that keep paths inside their folder.
#include <gtest/gtest.h>

#include "fixtures/temp_folder.h"
#include "support/errors.h"
#include "support/paths.h"

namespace {
// An absolute path's root and the drive ExtractFileDrive gives for it.
#ifdef _WIN32
const std::string Root = "C:\\";
const std::string RootDrive = "C:";
#else
const std::string Root = "/";
// On POSIX, ExtractFileDrive of an absolute path gives the root "/" itself.
const std::string RootDrive = "/";
#endif
}  // namespace

// The extension starts at the last dot in the name part only. "rock.tar.gz" gives ".gz";
// "dir.d/noext" gives none; ".hidden" is all extension; "name." gives ".". The folder keeps its
// trailing delimiter, and a UNC path's drive is the server and share.
TEST(Paths, PartsOfAPath) {
  struct Case {
    std::string path;
    std::string name;
    std::string folder;
    std::string ext;
    std::string drive;
  } cases[] = {
      {Root + Native("game/data/rock.dds"), "rock.dds", Root + Native("game/data/"), ".dds",
       RootDrive},
      {Native("data/rock.tar.gz"), "rock.tar.gz", Native("data/"), ".gz", ""},
      {Root + Native("game/data/"), "", Root + Native("game/data/"), "", RootDrive},
      {"noext", "noext", "", "", ""},
      {Native("dir.d/noext"), "noext", Native("dir.d/"), "", ""},
      {".hidden", ".hidden", "", ".hidden", ""},
      {"name.", "name.", "", ".", ""},
      {"", "", "", "", ""},
#ifdef _WIN32
      {"\\\\server\\share\\x.txt", "x.txt", "\\\\server\\share\\", ".txt", "\\\\server\\share"},
#endif
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExtractFileName(c.path), c.name) << c.path;
    EXPECT_EQ(ExtractFilePath(c.path), c.folder) << c.path;
    EXPECT_EQ(ExtractFileExt(c.path), c.ext) << c.path;
    EXPECT_EQ(ExtractFileDrive(c.path), c.drive) << c.path;
  }
}

TEST(Paths, TrailingDelimiterAndDelimiterConversion) {
  // Adding or removing the trailing delimiter twice changes nothing.
  EXPECT_EQ(IncludeTrailingPathDelimiter(Native("/game")), Native("/game/"));
  EXPECT_EQ(IncludeTrailingPathDelimiter(Native("/game/")), Native("/game/"));
  EXPECT_EQ(ExcludeTrailingPathDelimiter(Native("/game/")), Native("/game"));
  EXPECT_EQ(ExcludeTrailingPathDelimiter(Native("/game")), Native("/game"));
  // ToNativeDelims accepts either delimiter as input.
  EXPECT_EQ(ToNativeDelims("data\\textures\\rock.dds"), Native("data/textures/rock.dds"));
  EXPECT_EQ(ToNativeDelims("data/textures/rock.dds"), Native("data/textures/rock.dds"));
  EXPECT_EQ(ToBackslashes("data/textures/rock.dds"), "data\\textures\\rock.dds");
}

TEST(Paths, CaseFolding) {
  // Only A-Z is changed; bytes of multibyte sequences pass through.
  EXPECT_EQ(LowerAscii("ABC xyz \xC3\x84"), "abc xyz \xC3\x84");  // only A-Z
  EXPECT_EQ(UpperAscii("abc XYZ \xC3\xA4"), "ABC XYZ \xC3\xA4");
  EXPECT_TRUE(SameTextAscii("C:\\A\\x.txt", "c:\\a\\X.TXT"));
  EXPECT_FALSE(SameTextAscii("\xC3\x84", "\xC3\xA4"));
  // Texts of different length never match.
  EXPECT_FALSE(SameTextAscii("ab", "abc"));

  struct Case {
    const char* text;
    const char* folded;
  } cases[] = {
      {"Data\\ROCK.dds", "data\\rock.dds"},
      {"\xC3\x84\xC3\x96\xC3\x9C\xC3\x89", "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\xA9"},  // ÄÖÜÉ
      {"\xC3\x97\xC3\x9F", "\xC3\x97\xC3\x9F"},  // multiplication sign, sharp s
      {"\xC5\xA0\xC5\x92\xC5\xBD\xC5\xB8", "\xC5\xA1\xC5\x93\xC5\xBE\xC3\xBF"},  // ŠŒŽŸ
      {"\xD0\x96", "\xD0\x96"},                      // Cyrillic left as it is
      {"bad \xFF\xC3 bytes", "bad \xFF\xC3 bytes"},  // not UTF-8: kept
  };
  // FoldCase lowers the letters listed above, leaves the others as they are, and keeps byte runs
  // that are not valid UTF-8 unchanged.
  for (const Case& c : cases) EXPECT_EQ(FoldCase(c.text), c.folded) << c.text;
}

// Matching ignores case. '?' takes one character, and a two-byte UTF-8 letter counts as one. "*.*"
// also matches a name with no dot. "*abd" has to retry after the first "ab". Only the mask's
// wildcards are special, so a '*' in the name is matched by '?'.
TEST(Paths, MatchesMask) {
  struct Case {
    const char* name;
    const char* mask;
    bool matches;
  } cases[] = {
      {"rock.bak", "*.bak", true},
      {"ROCK.BAK", "*.bak", true},
      {"rock.bak.dds", "*.bak", false},
      {"rock.ba", "*.bak", false},
      {"a", "?", true},
      {"ab", "?", false},
      {"\xC3\xA4", "?", true},
      {"\xC3\x84.txt", "\xC3\xA4*", true},
      {"noext", "*.*", true},
      {"x.y", "*.*", true},
      {"anything", "*", true},
      {"", "*", true},
      {"abcabd", "*abd", true},
      {"a*b", "a?b", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchesMask(c.name, c.mask), c.matches) << c.name << " " << c.mask;
  }
}

// Rejected are empty paths, rooted or drive-prefixed ones (even "c:x"), and any ".." component
// with either delimiter. Dots inside a name, or "...", are allowed.
TEST(Paths, SafeRelativePaths) {
  struct Case {
    const char* path;
    bool safe;
  } cases[] = {
      {"data\\rock.dds", true},
      {"data/rock.dds", true},
      {"...\\x", true},
      {"a..b", true},
      {"", false},
      {"\\data", false},
      {"/etc/passwd", false},
      {"C:\\x", false},
      {"c:x", false},
      {"..", false},
      {"..\\x", false},
      {"a\\..\\..\\x", false},
      {"a/../x", false},
      {"a\\b/..", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsSafeRelativePath(c.path), c.safe) << c.path;
}

// Names holding control characters, DEL or NUL are unsafe. The NUL case is built with an explicit
// length of 3, so the byte stays in the string.
TEST(Paths, UnsafeEntryNames) {
  struct Case {
    std::string name;
    bool unsafe;
  } cases[] = {
      {"Mod One", false},
      {"\xC3\xA4", false},
      // On Windows a backslash is the delimiter: no name read from disk holds one.
      {"a\\b", PathDelim == '/'},
      {"a\tb", true},
      {"a\nb", true},
      {"\x7F", true},
      {std::string("a\0b", 3), true},
  };
  for (const Case& c : cases) EXPECT_EQ(IsUnsafeEntryName(c.name), c.unsafe) << c.name;
}

// Inserted arguments are not scanned again, so "%s" inside one stays. A missing argument becomes
// empty, and "%%" gives "%".
TEST(Paths, FormatMessageFillsPlaceholdersInOrder) {
  EXPECT_EQ(FormatMessage("Cannot open file \"%s\". %s", "/a/%s.txt", "No such file"),
            "Cannot open file \"/a/%s.txt\". No such file");
  EXPECT_EQ(FormatMessage("%s and %s", "one"), "one and ");
  EXPECT_EQ(FormatMessage("100%% of %s", "x"), "100% of x");
}
