// The directory listing: order, filters, relative names and what it refuses to walk into.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/listing.h"
#include "fixtures/game_fixture.h"
#include "support/os.h"

namespace {

constexpr uint32_t AllFiles = 0x1E7;
constexpr uint32_t DirsAndFiles = 0x10 | AllFiles;

std::vector<std::string> Names(const TExtFileInfoArr& arr) {
  std::vector<std::string> names;
  for (const TExtFileInfo& info : arr) names.push_back(Slashed(info.Name));  // "/" throughout
  return names;
}

std::vector<std::string> Sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

class ListingTest : public GameFixture {
 protected:
  std::string root() const { return tmp / "root/"; }
  void Put(const std::string& rel, const std::string& content = "x") {
    tmp.Write("root/" + rel, content);
  }
};

// The expected order is a, a/x.txt, b.txt: a sub-folder and everything under it come before the
// files of the folder that holds it.
TEST_F(ListingTest, SubFolderAndItsTreeComeBeforeTheFolderFiles) {
  Put("a/x.txt");
  Put("b.txt");
  TExtFileInfoArr arr;
  ListFiles(root(), "*", true, false, DirsAndFiles, arr, DocFolder);
  EXPECT_EQ(Names(arr), (std::vector<std::string>{"a", "a/x.txt", "b.txt"}));
}

// The seven files sit in five folders (d1, d1/e1, d1/e2, d2, d2/e3), which is why twelve entries
// are expected.
TEST_F(ListingTest, DepthFirstOrderHoldsForEveryFolder) {
  for (const char* rel : {"f1", "d1/f2", "d1/e1/f3", "d1/e2/f4", "d2/f5", "d2/e3/f6", "f7"}) {
    Put(rel);
  }
  TExtFileInfoArr arr;
  ListFiles(root(), "*", true, false, DirsAndFiles, arr, DocFolder);
  const std::vector<std::string> names = Names(arr);
  ASSERT_EQ(names.size(), 12u);
  auto isDir = [&](size_t i) { return (arr[i].Attribs & 0x10) != 0; };
  // Keeps the name up to and including its last "/". A top-level name has parent "", and
  // "d1/e1/f3" has parent "d1/e1/".
  auto parentOf = [](const std::string& name) { return name.substr(0, name.rfind('/') + 1); };
  for (size_t i = 0; i < names.size(); ++i) {
    if (isDir(i)) {
      // Everything inside a folder follows it at once, in one run.
      const std::string inside = names[i] + "/";
      size_t end = i + 1;
      while (end < names.size() && names[end].rfind(inside, 0) == 0) ++end;
      for (size_t k = end; k < names.size(); ++k) EXPECT_NE(names[k].rfind(inside, 0), 0u);
      for (size_t k = 0; k < i; ++k) EXPECT_NE(names[k].rfind(inside, 0), 0u);
    } else {
      // A folder's own files come after all its sub-folders.
      for (size_t k = i + 1; k < names.size(); ++k) {
        // Every later entry in the same parent must be a file. A folder after a file in that
        // parent would break the folders-first order.
        if (parentOf(names[k]) == parentOf(names[i])) {
          EXPECT_FALSE(isDir(k)) << names[k];
        }
      }
    }
  }
}

TEST_F(ListingTest, FiltersAndAttributes) {
  Put("visible/a.txt");
  Put("visible/.hidden.txt");
  Put(".hiddendir/inside.txt");
  Put(".hiddendir/deeper/inside.txt");
  Put("top.txt", "12345");

  TExtFileInfoArr arr;
  // Under AllFiles the hidden file inside a visible folder is listed, yet nothing inside
  // .hiddendir appears.
  ListFiles(root(), "*", true, false, AllFiles, arr, DocFolder);
  EXPECT_EQ(Sorted(Names(arr)),
            (std::vector<std::string>{"top.txt", "visible/.hidden.txt", "visible/a.txt"}));

  // Without the hidden bit, hidden files go too; without file bits, only folders.
  ListFiles(root(), "*", true, false, 0x21, arr, DocFolder);
  EXPECT_EQ(Sorted(Names(arr)), (std::vector<std::string>{"top.txt", "visible/a.txt"}));
  // Only "visible" comes back, because .hiddendir is left out of the folder listing too.
  ListDirs(root(), true, false, arr, DocFolder);
  EXPECT_EQ(Names(arr), (std::vector<std::string>{"visible"}));

  // The mask applies to files only; folders are still entered.
  ListFiles(root(), "*.TXT", true, false, 0x21, arr, DocFolder);
  // The two matches are top.txt and visible/a.txt. "*.TXT" matches without regard to letter case,
  // and visible is still searched although its own name does not match the mask.
  EXPECT_EQ(arr.size(), 2u);
  ListFiles(root(), "top*", true, false, 0x21, arr, DocFolder);
  ASSERT_EQ(Names(arr), (std::vector<std::string>{"top.txt"}));
  // Five bytes, from the "12345" that Put wrote.
  EXPECT_EQ(arr[0].Size, 5);
  EXPECT_EQ(arr[0].Attribs & 0x10, 0);
}

TEST_F(ListingTest, DocFolderIsSkippedAtTheTopOnlyAndByExactCase) {
  // DocFolder is a fixture field handed to every listing call as the name to skip.
  DocFolder = "documentation";
#ifndef _WIN32
  // A twin of the folder in another case; on Windows it would be the same folder.
  Put("documentation/info.jsgme");
#endif
  Put("Documentation/other.txt");
  Put("sub/documentation/deep.txt");
  TExtFileInfoArr arr;
  ListFiles(root(), "*", true, false, DirsAndFiles, arr, DocFolder);
  // Only the exact-case "documentation" at the top is skipped. "Documentation" and the nested
  // sub/documentation are listed with their contents.
  EXPECT_EQ(Sorted(Names(arr)),
            (std::vector<std::string>{"Documentation", "Documentation/other.txt", "sub",
                                      "sub/documentation", "sub/documentation/deep.txt"}));
}

TEST_F(ListingTest, RelativeNamesFollowTheRootAsGiven) {
  Put("data/rock.bak");
  TExtFileInfoArr arr;
  ListFiles(tmp / "root/data", "*.bak", false, false, AllFiles, arr, DocFolder);
  // Names are cut after the root exactly as given, so a root with no trailing delimiter leaves a
  // leading "/" on each name.
  EXPECT_EQ(Names(arr), (std::vector<std::string>{"/rock.bak"}));
  ListFiles(tmp / "root/data/", "*.bak", false, false, AllFiles, arr, DocFolder);
  EXPECT_EQ(Names(arr), (std::vector<std::string>{"rock.bak"}));
  // With the fourth argument true, each name is the full path with the root included.
  ListFiles(root(), "*", true, true, AllFiles, arr, DocFolder);
  EXPECT_EQ(Names(arr), (std::vector<std::string>{Slashed(root()) + "data/rock.bak"}));
}

TEST_F(ListingTest, LastWriteIsTheUtcTime) {
  constexpr int64_t second = 1000000000;
  // The third argument is the modification time in nanoseconds, here 1600000000.25 seconds after
  // the Unix epoch.
  tmp.Write("root/now.txt", "x", 1600000000 * second + 250000000);
  TExtFileInfoArr arr;
  ListFiles(root(), "*", false, false, AllFiles, arr, DocFolder);
  ASSERT_EQ(arr.size(), 1u);
  // LastWrite counts days, with the Unix epoch at 25569.0. 1600000000.25 / 86400 ≈ 18518.5185, so
  // the value is about 44087.5185, and the quarter second must survive within 1e-9 days.
  EXPECT_NEAR(arr[0].LastWrite, 25569.0 + 1600000000.25 / 86400.0, 1e-9);
}

TEST_F(ListingTest, LinkToAFolderIsNeitherListedNorEntered) {
  SKIP_WITHOUT_SYMLINKS();
  tmp.Write("outside/secret.txt", "x");
  Put("inside.txt");
  // Following this link would add "link" and "link/secret.txt" to the listing.
  std::filesystem::create_directory_symlink(tmp / "outside", tmp / "root/link");
  TExtFileInfoArr arr;
  ListFiles(root(), "*", true, false, DirsAndFiles, arr, DocFolder);
  EXPECT_EQ(Names(arr), (std::vector<std::string>{"inside.txt"}));
  // CountFiles also neither counts the link nor enters it, so only inside.txt is counted.
  EXPECT_EQ(CountFiles(root(), "*", true, AllFiles), 1);
}

TEST_F(ListingTest, UnusableNamesAreSkippedAndReportedOnce) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows cannot make a name that holds a control character or a backslash";
#endif
  Put("good.txt");
  Put("bad\x01name.txt");
  Put("dir\\with backslash/inner.txt");
  TExtFileInfoArr arr;
  ListFiles(root(), "*", true, false, DirsAndFiles, arr, DocFolder);
  EXPECT_EQ(Names(arr), (std::vector<std::string>{"good.txt"}));
  // Each unusable name is logged once with its full path. The folder with a backslash is reported
  // itself, and its inner.txt is neither listed nor reported on its own.
  EXPECT_EQ(Sorted(log),
            (std::vector<std::string>{"Skipped unusable name: " + root() + "bad\x01name.txt",
                                      "Skipped unusable name: " + root() + "dir\\with backslash"}));
}

TEST_F(ListingTest, CountFiles) {
  Put("a.txt");
  Put(".h.txt");
  Put("sub/b.txt");
  Put("sub/c.dat");
  tmp.MakeDir("root/empty");
  struct Case {
    const char* mask;
    bool recurse;
    uint32_t attr;
    int32_t expected;
  } cases[] = {
      {"*", false, AllFiles, 2},     // a.txt, .h.txt
      {"*", false, 0x21, 1},         // hidden left out
      {"*", true, AllFiles, 4},      //
      {"*.txt", true, AllFiles, 3},  //
      {"*", false, 0x10, 2},         // sub, empty
      {"*", false, 0x31, 3},         // folders and a.txt
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CountFiles(root(), c.mask, c.recurse, c.attr), c.expected)
        << c.mask << " " << c.recurse << " " << std::hex << c.attr;
  }
  // A root that does not exist counts as zero rather than raising an error.
  EXPECT_EQ(CountFiles(tmp / "missing", "*", true, AllFiles), 0);
}

}  // namespace
