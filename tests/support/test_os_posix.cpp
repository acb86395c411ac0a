// The POSIX layer against real files: case-insensitive lookup and its cache, attribute
// bits, renames, copies and atomic replacement.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "fixtures/temp_folder.h"
#include "support/os.h"

namespace fs = std::filesystem;

namespace {

std::string Xattr(const std::string& path) {
  char buffer[256];
  const ssize_t len = lgetxattr(path.c_str(), "user.DOSATTRIB", buffer, sizeof buffer);
  return len < 0 ? std::string() : std::string(buffer, static_cast<size_t>(len));
}

bool XattrsWork(const TempFolder& tmp) {
  const std::string probe = tmp.Write("xattr-probe", "x");
  const bool works = lsetxattr(probe.c_str(), "user.DOSATTRIB", "0x0", 3, 0) == 0;
  fs::remove(probe);
  return works;
}

std::vector<std::string> Names(const std::vector<FileStat>& entries) {
  std::vector<std::string> names;
  for (const FileStat& e : entries) names.push_back(e.name);
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

// --- case-insensitive lookup -----------------------------------------------------------

TEST(PosixOsResolve, FindsEachComponentWithoutRegardToCase) {
  TempFolder tmp;
  tmp.Write("game/data/textures/rock.dds", "rock");
  tmp.Write("game/Meshes/Tree.nif", "tree");
  tmp.Write("game/\xC3\xA4rger/x.txt", "umlaut");  // "ärger"
  const std::string game = tmp / "game/";

  struct Case {
    const char* given;
    const char* expected;
  } cases[] = {
      {"data/textures/rock.dds", "data/textures/rock.dds"},  // exact
      {"Data/Textures/rock.dds", "data/textures/rock.dds"},  // a mod's spelling
      {"DATA/TEXTURES/ROCK.DDS", "data/textures/rock.dds"},
      {"meshes/tree.NIF", "Meshes/Tree.nif"},
      {"Data/Textures/", "data/textures/"},  // trailing delimiter kept
      {"Data/Textures/New/Sub/new.dds", "data/textures/New/Sub/new.dds"},  // new keep case
      {"Data/new.dds", "data/new.dds"},
      {"\xC3\x84RGER/X.TXT", "\xC3\xA4rger/x.txt"},  // Latin-1 letters fold too
      {"Nothing/Here", "Nothing/Here"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Os().Resolve(game + c.given), game + c.expected) << c.given;
  }
}

TEST(PosixOsResolve, OperationsActOnTheExistingSpelling) {
  TempFolder tmp;
  tmp.Write("game/data/textures/rock.dds", "old");
  const std::string game = tmp / "game/";

  FileStat st;
  ASSERT_TRUE(Os().Stat(game + "Data/Textures/Rock.dds", st).ok());
  EXPECT_EQ(st.name, game + "data/textures/rock.dds");
  EXPECT_EQ(st.size, 3);

  // A case variant of an existing folder is that folder.
  EXPECT_EQ(Os().CreateDir(game + "DATA").code, EEXIST);
  EXPECT_EQ(Os().CreateNewFile(game + "Data/Textures/ROCK.dds", "x").code, EEXIST);

  ASSERT_TRUE(Os().WriteFileAtomic(game + "DATA/TEXTURES/ROCK.DDS", "new").ok());
  ASSERT_TRUE(Os().CreateNewFile(game + "Data/Textures/Grass.dds", "g").ok());
  ASSERT_TRUE(Os().CreateDir(game + "Data/Sounds").ok());
  EXPECT_EQ(tmp.Tree("game"),
            (std::vector<std::string>{"data/", "data/Sounds/", "data/textures/",
                                      "data/textures/Grass.dds", "data/textures/rock.dds"}));
  EXPECT_EQ(tmp.Read("game/data/textures/rock.dds"), "new");

  ASSERT_TRUE(Os().DeleteFile(game + "data/TEXTURES/grass.DDS").ok());
  EXPECT_FALSE(tmp.Exists("game/data/textures/Grass.dds"));
}

TEST(PosixOsResolve, SeesAFolderChangedBehindItsBack) {
  TempFolder tmp;
  tmp.MakeDir("game/data");
  const std::string game = tmp / "game/";

  // Read while the folder is new: a change within the same clock tick must still show.
  EXPECT_EQ(Os().Resolve(game + "Data/Foo.txt"), game + "data/Foo.txt");
  tmp.Write("game/data/foo.txt", "1");
  EXPECT_EQ(Os().Resolve(game + "Data/Foo.txt"), game + "data/foo.txt");

  // An index read long after the last change, then a change from outside.
  tmp.SetModTimeNs("game/data", 1'000'000'000);
  EXPECT_EQ(Os().Resolve(game + "Data/BAR.txt"), game + "data/BAR.txt");
  tmp.Write("game/data/bar.txt", "2");
  EXPECT_EQ(Os().Resolve(game + "Data/BAR.txt"), game + "data/bar.txt");

  // An entry renamed and one removed from outside.
  fs::rename(tmp / "game/data/bar.txt", tmp / "game/data/Baz.txt");
  fs::remove(tmp / "game/data/foo.txt");
  EXPECT_EQ(Os().Resolve(game + "Data/baz.TXT"), game + "data/Baz.txt");
  EXPECT_EQ(Os().Resolve(game + "Data/FOO.txt"), game + "data/FOO.txt");

  // A folder replaced by another of the same name.
  fs::remove_all(tmp / "game/data");
  tmp.Write("game/data/Other.txt", "3");
  EXPECT_EQ(Os().Resolve(game + "DATA/other.txt"), game + "data/Other.txt");

  // A folder remembered in another spelling comes back in a third one.
  fs::remove_all(tmp / "game/data");
  tmp.Write("game/Data_/x.txt", "");
  fs::rename(tmp / "game/Data_", tmp / "game/dATA");
  EXPECT_EQ(Os().Resolve(game + "DATA/X.txt"), game + "dATA/x.txt");
}

TEST(PosixOsResolve, FollowsItsOwnChangesInManyNewFolders) {
  TempFolder tmp;
  tmp.MakeDir("game");
  const std::string game = tmp / "game/";
  // Made in one spelling, asked for in another: each answer must reflect the layer's own
  // creations and removals.
  for (int d = 0; d < 20; ++d) {
    const std::string dir = game + "Dir" + std::to_string(d);
    ASSERT_TRUE(Os().CreateDir(dir).ok());
    for (int f = 0; f < 10; ++f) {
      const std::string name = "/File" + std::to_string(f) + ".txt";
      ASSERT_TRUE(Os().CreateNewFile(dir + name, "x").ok());
      EXPECT_EQ(
          Os().Resolve(game + "dir" + std::to_string(d) + "/file" + std::to_string(f) + ".TXT"),
          dir + name);
    }
  }
  ASSERT_TRUE(Os().DeleteFile(game + "dir3/file4.txt").ok());
  EXPECT_EQ(Os().Resolve(game + "DIR3/FILE4.txt"), game + "Dir3/FILE4.txt");
  ASSERT_TRUE(Os().Rename(game + "dir3/file5.txt", game + "DIR3/Moved.txt", false).ok());
  EXPECT_EQ(Os().Resolve(game + "dir3/moved.txt"), game + "Dir3/Moved.txt");
  EXPECT_EQ(Os().Resolve(game + "dir3/file5.txt"), game + "Dir3/file5.txt");
  EXPECT_EQ(tmp.Tree("game").size(), 20u + 200u - 1u);
}

// Within one held operation, a folder read once tells which names are not there: a path
// below a missing name is answered without the disk, and the layer's own changes show at
// once, in any spelling.
TEST(PosixOsResolve, HeldNamesKnowWhatIsAbsent) {
  TempFolder tmp;
  tmp.Write("game/Data/a.txt", "a");
  tmp.Write("one.txt", "one");
  tmp.Write("two.txt", "two");
  // Old times: the folders' indexes are trusted at once, not read again as just changed.
  tmp.SetModTimeNs("game/Data", 1'000'000'000);
  tmp.SetModTimeNs("game", 1'000'000'000);
  const std::string game = tmp / "game/";
  uint32_t kind = 0;
  FileStat st;
  {
    HeldNames held;
    ASSERT_TRUE(Os().Probe(game + "data/A.TXT", kind).ok());
    EXPECT_EQ(Os().Probe(game + "Missing/sub/x.txt", kind).code, ENOENT);
    EXPECT_EQ(Os().Stat(game + "MISSING/", st).code, ENOENT);
    EXPECT_EQ(Os().StatFacts(game + "DATA/b.txt", st).code, ENOENT);
    ASSERT_TRUE(Os().StatFacts(game + "DATA/a.txt", st).ok());
    EXPECT_EQ(st.name, game + "Data/a.txt");

    ASSERT_TRUE(Os().CreateDir(game + "Missing").ok());
    ASSERT_TRUE(Os().Probe(game + "missing", kind).ok());
    EXPECT_EQ(kind, FileAttr::Directory);
    ASSERT_TRUE(Os().CreateDir(game + "missing/Sub").ok());
    ASSERT_TRUE(Os().CreateNewFile(game + "MISSING/SUB/x.txt", "x").ok());
    ASSERT_TRUE(Os().StatFacts(game + "missing/sub/X.TXT", st).ok());
    EXPECT_EQ(st.name, game + "Missing/Sub/x.txt");

    ASSERT_TRUE(Os().DeleteFile(game + "missing/sub/X.txt").ok());
    EXPECT_EQ(Os().Stat(game + "Missing/Sub/x.txt", st).code, ENOENT);
    ASSERT_TRUE(Os().RemoveDir(game + "MISSING/sub").ok());
    EXPECT_EQ(Os().Probe(game + "missing/SUB/x.txt", kind).code, ENOENT);

    // A copy to a name the folder lacks is made without asking the disk; a copy to a name
    // it holds, in any spelling, replaces that file and never makes a second one.
    bool sourceFailed = false;
    ASSERT_TRUE(Os().CopyContents(tmp / "one.txt", game + "Data/new.txt", sourceFailed).ok());
    ASSERT_TRUE(Os().CopyContents(tmp / "two.txt", game + "Data/NEW.TXT", sourceFailed).ok());
    ASSERT_TRUE(Os().CopyContents(tmp / "two.txt", game + "data/A.txt", sourceFailed).ok());
    EXPECT_EQ(tmp.Tree("game"),
              (std::vector<std::string>{"Data/", "Data/a.txt", "Data/new.txt", "Missing/"}));
    EXPECT_EQ(tmp.Read("game/Data/new.txt"), "two");
    EXPECT_EQ(tmp.Read("game/Data/a.txt"), "two");
  }
  // Once the hold ends, what another program made is seen again.
  tmp.Write("game/Other/y.txt", "y");
  EXPECT_TRUE(Os().Probe(game + "other/Y.txt", kind).ok());
  HeldNames held;
  tmp.Write("game/Third/z.txt", "z");
  EXPECT_TRUE(Os().Probe(game + "THIRD/z.txt", kind).ok());
}

// The layer remembers, per folder, which index answers for the names below it. A folder
// removed while names are held takes its index with it: what then stands at its path is
// asked about as itself.
TEST(PosixOsResolve, HeldNamesFollowAFolderRemovedAndReplaced) {
  TempFolder tmp;
  tmp.Write("game/Other/b.txt", "b");
  tmp.SetModTimeNs("game", 1'000'000'000);
  const std::string game = tmp / "game/";
  HeldNames held;
  FileStat st;
  ASSERT_TRUE(Os().CreateDir(game + "New").ok());
  ASSERT_TRUE(Os().CreateNewFile(game + "New/a.txt", "a").ok());
  EXPECT_EQ(Os().StatFacts(game + "New/b.txt", st).code, ENOENT);
  ASSERT_TRUE(Os().DeleteFile(game + "New/a.txt").ok());
  ASSERT_TRUE(Os().RemoveDir(game + "New").ok());
  ASSERT_TRUE(Os().Rename(game + "Other", game + "New", false).ok());
  ASSERT_TRUE(Os().StatFacts(game + "New/b.txt", st).ok());
  EXPECT_EQ(Os().StatFacts(game + "New/a.txt", st).code, ENOENT);
}

// While names are held the layer keeps the folders it works in open. A folder it renames,
// removes or unlinks (a link used as a folder) is dropped from that memory: the next file
// placed under the same path goes where the path now leads.
TEST(PosixOsResolve, HeldFoldersFollowTheLayersOwnRenamesAndRemovals) {
  struct Case {
    const char* what;
    void (*replace)(const std::string& game);  // makes game/Data another folder
    std::vector<std::string> tree;
  } cases[] = {
      {"renamed away",
       [](const std::string& game) {
         ASSERT_TRUE(Os().Rename(game + "data", game + "Old", false).ok());
         ASSERT_TRUE(Os().CreateDir(game + "Data").ok());
       },
       {"Data/", "Data/B.txt", "Old/", "Old/a.txt", "Target/", "mod/", "mod/a.txt", "mod/b.txt"}},
      {"removed and made again",
       [](const std::string& game) {
         ASSERT_TRUE(Os().DeleteFile(game + "data/A.txt").ok());
         ASSERT_TRUE(Os().RemoveDir(game + "DATA").ok());
         ASSERT_TRUE(Os().CreateDir(game + "Data").ok());
       },
       {"Data/", "Data/B.txt", "Target/", "mod/", "mod/a.txt", "mod/b.txt"}},
      {"replaced by renaming another folder over it",
       [](const std::string& game) {
         ASSERT_TRUE(Os().DeleteFile(game + "data/A.txt").ok());
         ASSERT_TRUE(Os().CreateDir(game + "New").ok());
         ASSERT_TRUE(Os().Rename(game + "New", game + "Data", true).ok());
       },
       {"Data/", "Data/B.txt", "Target/", "mod/", "mod/a.txt", "mod/b.txt"}},
      {"a link that was used as the folder",
       [](const std::string& game) {
         ASSERT_TRUE(Os().DeleteFile(game + "Data").ok());
         ASSERT_TRUE(Os().CreateDir(game + "Data").ok());
       },
       {"Data/", "Data/B.txt", "Target/", "Target/a.txt", "mod/", "mod/a.txt", "mod/b.txt"}},
  };
  for (const Case& c : cases) {
    TempFolder tmp;
    tmp.Write("game/mod/a.txt", "a");
    tmp.Write("game/mod/b.txt", "b");
    tmp.MakeDir("game/Target");
    const bool link = std::string(c.what).find("link") != std::string::npos;
    if (link) {
      fs::create_directory_symlink("Target", tmp / "game/Data");
    } else {
      tmp.MakeDir("game/Data");
    }
    const std::string game = tmp / "game/";
    {
      HeldNames held;
      ASSERT_TRUE(Os().HardLink(game + "mod/a.txt", game + "Data/a.txt").ok()) << c.what;
      c.replace(game);
      ASSERT_TRUE(Os().HardLink(game + "mod/b.txt", game + "data/B.txt").ok()) << c.what;
      FileStat st;
      ASSERT_TRUE(Os().StatFacts(game + "DATA/b.txt", st).ok()) << c.what;
      EXPECT_EQ(st.name, game + "Data/B.txt") << c.what;
      EXPECT_EQ(Os().StatFacts(game + "DATA/a.txt", st).code, ENOENT) << c.what;
    }
    std::vector<std::string> tree = tmp.Tree("game");
    EXPECT_EQ(tree, c.tree) << c.what;
  }
}

// More folders than the layer keeps open in one hold: files from many folders linked into
// one, half of them given in another spelling than the disk's. The folder linked into
// must stay open while the others come and go.
TEST(PosixOsResolve, HeldFoldersStayRightPastTheirLimit) {
  constexpr int folders = 150;
  TempFolder tmp;
  for (int i = 0; i < folders; ++i) tmp.Write("game/mod/s" + std::to_string(i) + "/a.txt", "a");
  tmp.MakeDir("game/Data");
  const std::string game = tmp / "game/";
  {
    HeldNames held;
    for (int i = 0; i < folders; ++i) {
      const std::string n = std::to_string(i);
      const std::string source = i % 2 == 0 ? "mod/s" + n + "/a.txt" : "MOD/S" + n + "/A.TXT";
      ASSERT_TRUE(Os().HardLink(game + source, game + "data/f" + n + ".txt").ok()) << i;
    }
  }
  for (int i = 0; i < folders; ++i) {
    EXPECT_EQ(PathLinkCount(tmp / "game/Data/f" + std::to_string(i) + ".txt"), 2u) << i;
  }
  EXPECT_EQ(tmp.Tree("game/Data").size(), static_cast<size_t>(folders));
}

// --- folders ---------------------------------------------------------------------------

// Emptiness and removal act on the folder as it is on disk, whatever the spelling given,
// and keep the system's reason when they cannot: a link to a folder is never removed as
// a folder.
TEST(PosixOsFolders, EmptinessAndRemovalFindTheFolderAndKeepTheReason) {
  struct Case {
    const char* given;
    int hasCode;
    bool any;
    int removeCode;
  } cases[] = {
      {"data/empty", 0, false, 0},
      {"DATA/EMPTY", 0, false, 0},
      {"Data/Empty/", 0, false, 0},
      {"data/full", 0, true, ENOTEMPTY},
      {"data/missing", ENOENT, false, ENOENT},
      {"data/file.txt", ENOTDIR, false, ENOTDIR},
      {"data/FILE.TXT/sub", ENOTDIR, false, ENOTDIR},
      {"data/link", 0, false, ENOTDIR},
  };
  for (const Case& c : cases) {
    TempFolder tmp;
    tmp.MakeDir("game/Data/Empty");
    tmp.Write("game/Data/Full/x.txt", "x");
    tmp.Write("game/Data/file.txt", "f");
    fs::create_directory_symlink("Empty", tmp / "game/Data/link");
    const std::string path = tmp / "game/" + c.given;

    bool any = !c.any;
    EXPECT_EQ(Os().HasEntries(path, any).code, c.hasCode) << c.given;
    if (c.hasCode == 0) {
      EXPECT_EQ(any, c.any) << c.given;
    }
    EXPECT_EQ(Os().RemoveDir(path).code, c.removeCode) << c.given;

    // Only the empty folder can have gone; the link, not being a folder, is still a link.
    EXPECT_EQ(tmp.IsDir("game/Data/Empty"), c.removeCode != 0) << c.given;
    EXPECT_TRUE(fs::is_symlink(tmp / "game/Data/link")) << c.given;
    EXPECT_EQ(tmp.Read("game/Data/Full/x.txt"), "x") << c.given;
    EXPECT_EQ(tmp.Read("game/Data/file.txt"), "f") << c.given;
  }
}

// --- attributes --------------------------------------------------------------------------

TEST(PosixOsAttributes, ReportsWindowsBits) {
  TempFolder tmp;
  const bool xattrs = XattrsWork(tmp);
  tmp.Write("f/plain.txt", "abc");
  const std::string readOnly = tmp.Write("f/readonly.txt", "r");
  chmod(readOnly.c_str(), 0444);
  tmp.Write("f/.dotted", "d");
  tmp.MakeDir("f/folder");
  tmp.MakeDir("outside");
  fs::create_directory_symlink(tmp / "outside", tmp / "f/dirlink");
  fs::create_symlink(tmp / "f/plain.txt", tmp / "f/filelink");
  const std::string wine = tmp.Write("f/wine.txt", "w");
  const std::string samba = tmp.Write("f/samba.txt", "s");
  if (xattrs) {
    lsetxattr(wine.c_str(), "user.DOSATTRIB", "0x6", 3, 0);      // hidden + system
    const char sambaValue[] = "0x22\0\x04\x00\x04\x00\x00\x00";  // text, NUL, binary record
    lsetxattr(samba.c_str(), "user.DOSATTRIB", sambaValue, sizeof sambaValue - 1, 0);
  }

  using namespace FileAttr;
  struct Case {
    const char* rel;
    uint32_t attribs;
    int64_t size;
    bool needsXattr;
  } cases[] = {
      {"f/plain.txt", Archive, 3, false},
      {"f/readonly.txt", Archive | ReadOnly, 1, false},
      {"f/.dotted", Archive | Hidden, 1, false},
      {"f/folder", Directory, 0, false},
      {"f/dirlink", ReparsePoint | Directory, 0, false},
      {"f/filelink", ReparsePoint, 0, false},
      {"f/wine.txt", Archive | Hidden | System, 1, true},
      {"f/samba.txt", Archive | Hidden, 1, true},
  };
  std::vector<FileStat> listed;
  ASSERT_TRUE(Os().ListDir(tmp / "f", listed).ok());
  for (const Case& c : cases) {
    if (c.needsXattr && !xattrs) continue;
    FileStat st;
    ASSERT_TRUE(Os().Stat(tmp / c.rel, st).ok()) << c.rel;
    EXPECT_EQ(st.attribs, c.attribs) << c.rel;
    EXPECT_EQ(st.size, c.size) << c.rel;
    const std::string name = fs::path(c.rel).filename().string();
    const auto it = std::find_if(listed.begin(), listed.end(),
                                 [&](const FileStat& e) { return e.name == name; });
    ASSERT_NE(it, listed.end()) << c.rel;
    EXPECT_EQ(it->attribs, c.attribs) << "listed " << c.rel;
    EXPECT_EQ(it->mtimeNs, st.mtimeNs) << c.rel;
  }
}

TEST(PosixOsAttributes, SetsReadOnlyByPermissionAndHiddenByExtendedAttribute) {
  TempFolder tmp;
  const std::string file = tmp.Write("a.txt", "x");
  chmod(file.c_str(), 0644);

  ASSERT_TRUE(Os().SetAttribs(file, FileAttr::ReadOnly).ok());
  struct stat st {};
  stat(file.c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0444u);
  ASSERT_TRUE(Os().SetAttribs(file, 0).ok());
  stat(file.c_str(), &st);
  EXPECT_EQ(st.st_mode & 0200, 0200u);
  EXPECT_EQ(st.st_mode & 0444, 0444u);

  if (!XattrsWork(tmp)) GTEST_SKIP() << "the file system refuses extended attributes";
  ASSERT_TRUE(Os().SetAttribs(file, FileAttr::Hidden | FileAttr::Archive).ok());
  EXPECT_EQ(Xattr(file), "0x2");
  FileStat fs1;
  Os().Stat(file, fs1);
  EXPECT_EQ(fs1.attribs, FileAttr::Hidden | FileAttr::Archive);
  ASSERT_TRUE(Os().SetAttribs(file, FileAttr::Hidden | FileAttr::System).ok());
  EXPECT_EQ(Xattr(file), "0x6");
  ASSERT_TRUE(Os().SetAttribs(file, 0).ok());
  EXPECT_EQ(Xattr(file), "");  // no bit left: the attribute is gone
  EXPECT_EQ(lgetxattr(file.c_str(), "user.DOSATTRIB", nullptr, 0), -1);

  // Bits stored by others (archive) survive a change of hidden.
  lsetxattr(file.c_str(), "user.DOSATTRIB", "0x20", 4, 0);
  ASSERT_TRUE(Os().SetAttribs(file, FileAttr::Hidden).ok());
  EXPECT_EQ(Xattr(file), "0x22");

  // A folder hides the same way.
  const std::string dir = tmp.MakeDir("Hidden Folder");
  ASSERT_TRUE(Os().SetAttribs(dir, FileAttr::Hidden).ok());
  Os().Stat(dir, fs1);
  EXPECT_EQ(fs1.attribs, FileAttr::Directory | FileAttr::Hidden);
}

TEST(PosixOsAttributes, ReportsTheFileSystemsRefusal) {
  TempFolder tmp;
  tmp.Write("target.txt", "x");
  fs::create_symlink(tmp / "target.txt", tmp / "link");
  // user.* attributes cannot be put on a symbolic link.
  const OsError error = Os().SetAttribs(tmp / "link", FileAttr::Hidden);
  EXPECT_NE(error.code, 0);
  EXPECT_EQ(Xattr(tmp / "target.txt"), "");
}

// --- listing -------------------------------------------------------------------------------

// A listing that needs less of each plain file is told less, never something else: the
// identity it is told is the one Stat gives, and other entries come whole. With only
// identities asked, one plain file is still told in full: the listing's numbers are
// checked against it.
TEST(PosixOsListDir, TellsOfPlainFilesWhatIsAsked) {
  TempFolder tmp;
  tmp.Write("f/plain.txt", "abc");
  const std::string readOnly = tmp.Write("f/readonly.txt", "r");
  chmod(readOnly.c_str(), 0444);
  tmp.Write("f/.dotted", "d");
  tmp.MakeDir("f/folder");
  fs::create_symlink(tmp / "f/plain.txt", tmp / "f/filelink");

  using namespace FileAttr;
  struct Case {
    ListFacts facts;
    const char* name;
    uint32_t attribs;       // told in full
    uint32_t identityOnly;  // told without size and time (0: always in full)
  } cases[] = {
      {ListFacts::NoDosBits, "plain.txt", Archive, 0},
      {ListFacts::NoDosBits, "readonly.txt", Archive | ReadOnly, 0},
      {ListFacts::Identity, "plain.txt", Archive, Archive},
      {ListFacts::Identity, "readonly.txt", Archive | ReadOnly, Archive},
      {ListFacts::Identity, ".dotted", Archive | Hidden, Archive | Hidden},
      {ListFacts::Identity, "folder", Directory, 0},
      {ListFacts::Identity, "filelink", ReparsePoint, 0},
  };
  int identitiesOnly = 0;
  for (const Case& c : cases) {
    std::vector<FileStat> listed;
    ASSERT_TRUE(Os().ListDirFor(tmp / "f", listed, c.facts).ok());
    const auto it = std::find_if(listed.begin(), listed.end(),
                                 [&](const FileStat& e) { return e.name == c.name; });
    ASSERT_NE(it, listed.end()) << c.name;
    FileStat st;
    ASSERT_TRUE(Os().Stat(tmp / (std::string("f/") + c.name), st).ok()) << c.name;
    EXPECT_TRUE(it->sameFileAs(st)) << c.name;
    if (c.identityOnly != 0 && it->size == -1) {
      ++identitiesOnly;
      EXPECT_EQ(it->attribs, c.identityOnly) << c.name;
    } else {
      EXPECT_EQ(it->attribs, c.attribs) << c.name;
      EXPECT_EQ(it->size, st.size) << c.name;
      EXPECT_EQ(it->mtimeNs, st.mtimeNs) << c.name;
    }
  }
  EXPECT_GE(identitiesOnly, 1);
}

TEST(PosixOsListDir, NeverEntersALink) {
  TempFolder tmp;
  tmp.Write("outside/secret.txt", "s");
  tmp.Write("tree/a.txt", "a");
  fs::create_directory_symlink(tmp / "outside", tmp / "tree/link");
  std::vector<FileStat> entries;
  ASSERT_TRUE(Os().ListDir(tmp / "Tree", entries).ok());
  EXPECT_EQ(Names(entries), (std::vector<std::string>{"a.txt", "link"}));
  EXPECT_EQ(Os().ListDir(tmp / "missing", entries).code, ENOENT);
  EXPECT_TRUE(entries.empty());
}

// --- renames, links, copies ---------------------------------------------------------------

TEST(PosixOsRename, KeepsAnExistingTargetUnlessReplacing) {
  TempFolder tmp;
  struct Case {
    bool replace;
    int code;
    const char* target;
  } cases[] = {{false, EEXIST, "dst"}, {true, 0, "src"}};
  for (const Case& c : cases) {
    const std::string src = tmp.Write("src.txt", "src");
    const std::string dst = tmp.Write("dst.txt", "dst");
    EXPECT_EQ(Os().Rename(src, tmp / "DST.TXT", c.replace).code, c.code);
    EXPECT_EQ(tmp.Read("dst.txt"), c.target);
    EXPECT_EQ(tmp.Exists("src.txt"), !c.replace);
  }
  // Into a free name, and a change of letter case only.
  ASSERT_TRUE(Os().Rename(tmp / "dst.txt", tmp / "Moved.txt", false).ok());
  ASSERT_TRUE(Os().Rename(tmp / "moved.txt", tmp / "MOVED.txt", false).ok());
  EXPECT_EQ(tmp.Tree(), (std::vector<std::string>{"MOVED.txt"}));
}

TEST(PosixOsCopy, CopiesAndTellsWhichSideFailed) {
  TempFolder tmp;
  std::string big(3 * 1024 * 1024 + 17, '\0');
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 + i / 4096);
  const std::string src = tmp.Write("src.bin", big);
  tmp.Write("dst.bin", "longer old content that must not linger at the end of the copy......");
  bool sourceFailed = true;
  ASSERT_TRUE(Os().CopyContents(src, tmp / "dst.bin", sourceFailed).ok());
  EXPECT_EQ(tmp.Read("dst.bin"), big);
  ASSERT_TRUE(Os().CopyContents(tmp / "src.bin", tmp / "new.bin", sourceFailed).ok());
  EXPECT_EQ(tmp.Read("new.bin"), big);
  tmp.Write("empty", "");
  ASSERT_TRUE(Os().CopyContents(tmp / "empty", tmp / "dst.bin", sourceFailed).ok());
  EXPECT_EQ(tmp.Read("dst.bin"), "");

  tmp.MakeDir("folder");
  struct Case {
    std::string src, dst;
    int code;
    bool sourceFailed;
  } cases[] = {
      {tmp / "missing", tmp / "x", ENOENT, true},
      {tmp / "folder", tmp / "x", EISDIR, true},
      {src, tmp / "no/such/folder/x", ENOENT, false},
      {src, tmp / "folder", EISDIR, false},
  };
  for (const Case& c : cases) {
    sourceFailed = !c.sourceFailed;
    EXPECT_EQ(Os().CopyContents(c.src, c.dst, sourceFailed).code, c.code) << c.src << c.dst;
    EXPECT_EQ(sourceFailed, c.sourceFailed) << c.src << " " << c.dst;
  }
  EXPECT_FALSE(tmp.Exists("x"));
}

TEST(PosixOsCopy, RefusesToCopyAFileOntoItsOwnHardLink) {
  TempFolder tmp;
  const std::string src = tmp.Write("a.txt", "precious");
  ASSERT_TRUE(Os().HardLink(src, tmp / "b.txt").ok());
  bool sourceFailed = true;
  EXPECT_EQ(Os().CopyContents(src, tmp / "b.txt", sourceFailed).code, EBUSY);
  EXPECT_FALSE(sourceFailed);
  EXPECT_EQ(tmp.Read("a.txt"), "precious");
}

TEST(PosixOsFiles, SetModTimeKeepsNanosecondsAndAccessTime) {
  TempFolder tmp;
  const std::string file = tmp.Write("a.txt", "x");
  struct stat before {};
  stat(file.c_str(), &before);
  const int64_t times[] = {1'600'000'000'123'456'789, 0, -1'500'000'001, 4'102'444'800'000'000'001};
  for (const int64_t ns : times) {
    ASSERT_TRUE(Os().SetModTime(file, ns).ok());
    EXPECT_EQ(tmp.ModTimeNs("a.txt"), ns);
    FileStat st;
    Os().Stat(file, st);
    EXPECT_EQ(st.mtimeNs, ns);
  }
  struct stat after {};
  stat(file.c_str(), &after);
  EXPECT_EQ(after.st_atim.tv_sec, before.st_atim.tv_sec);
  EXPECT_EQ(after.st_atim.tv_nsec, before.st_atim.tv_nsec);

  // A file stamped in the year 2300 is beyond 64-bit nanoseconds: reported saturated.
  timespec year2300[2] = {{0, UTIME_OMIT}, {(146099LL - 25569) * 86400, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), year2300, 0), 0);
  FileStat st;
  ASSERT_TRUE(Os().Stat(file, st).ok());
  EXPECT_EQ(st.mtimeNs, INT64_MAX);
}

TEST(PosixOsFiles, CreateNewReadAndAppend) {
  TempFolder tmp;
  ASSERT_TRUE(Os().CreateNewFile(tmp / "a.txt", "one").ok());
  EXPECT_EQ(Os().CreateNewFile(tmp / "A.TXT", "two").code, EEXIST);
  ASSERT_TRUE(Os().AppendFile(tmp / "A.txt", "\r\ntwo").ok());
  ASSERT_TRUE(Os().AppendFile(tmp / "log.txt", "first").ok());
  EXPECT_EQ(Os().AppendFile(tmp / "no/log.txt", "x").code, ENOENT);
  std::string data;
  ASSERT_TRUE(Os().ReadFile(tmp / "a.TXT", data).ok());
  EXPECT_EQ(data, "one\r\ntwo");
  ASSERT_TRUE(Os().ReadFile(tmp / "log.txt", data).ok());
  EXPECT_EQ(data, "first");
  EXPECT_EQ(Os().ReadFile(tmp / "missing", data).code, ENOENT);
}

TEST(PosixOsFiles, OverwritesInPlaceAndGrows) {
  TempFolder tmp;
  ASSERT_TRUE(Os().CreateNewFile(tmp / "slot.bin", "0123456789").ok());
  FileStat before;
  ASSERT_TRUE(Os().Stat(tmp / "slot.bin", before).ok());
  ASSERT_TRUE(Os().OverwriteFileAt(tmp / "SLOT.bin", 2, "ab").ok());
  ASSERT_TRUE(Os().OverwriteFileAt(tmp / "slot.bin", 8, "XYZ").ok());
  std::string data;
  ASSERT_TRUE(Os().ReadFile(tmp / "slot.bin", data).ok());
  EXPECT_EQ(data, "01ab4567XYZ");
  FileStat after;
  ASSERT_TRUE(Os().Stat(tmp / "slot.bin", after).ok());
  EXPECT_EQ(after.fileId, before.fileId);  // the same file, not a replacement
  EXPECT_EQ(Os().OverwriteFileAt(tmp / "missing", 0, "x").code, ENOENT);
  EXPECT_FALSE(tmp.Exists("missing"));
}

// --- atomic replacement --------------------------------------------------------------------

TEST(PosixOsWriteFileAtomic, ReplacesAndKeepsPermissionBits) {
  TempFolder tmp;
  const std::string file = tmp.Write("JSGME.INI", "old");
  chmod(file.c_str(), 0640);
  ASSERT_TRUE(Os().WriteFileAtomic(tmp / "jsgme.ini", "new contents").ok());
  EXPECT_EQ(tmp.Read("JSGME.INI"), "new contents");
  struct stat st {};
  stat(file.c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  ASSERT_TRUE(Os().WriteFileAtomic(tmp / "fresh.ini", "x").ok());
  EXPECT_EQ(tmp.Tree(), (std::vector<std::string>{"JSGME.INI", "fresh.ini"}));
}

// Runs step with files limited to 4 KiB, so that a larger write fails part-way with EFBIG
// (as a full disk would), and lifts the limit again.
template <class Step>
OsError UnderFileSizeLimit(Step step) {
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  rlimit limited = saved;
  limited.rlim_cur = 4096;
  if (setrlimit(RLIMIT_FSIZE, &limited) != 0) return OsError{errno};
  const OsError result = step();
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, oldHandler);
  return result;
}

TEST(PosixOsWriteFileAtomic, FailingPartWayLeavesTheOldFile) {
  TempFolder tmp;
  tmp.Write("settings.ini", "old settings");
  tmp.MakeDir("folder.ini");

  // Writing stops part-way: the file-size limit makes the write fail with EFBIG.
  const OsError tooBig = UnderFileSizeLimit(
      [&] { return Os().WriteFileAtomic(tmp / "settings.ini", std::string(100000, 'x')); });
  EXPECT_EQ(tooBig.code, EFBIG);

  // The rename at the end fails: a folder stands where the file should go.
  const OsError overFolder = Os().WriteFileAtomic(tmp / "folder.ini", "data");
  EXPECT_NE(overFolder.code, 0);

  EXPECT_EQ(Os().WriteFileAtomic(tmp / "missing/x.ini", "data").code, ENOENT);

  EXPECT_EQ(tmp.Read("settings.ini"), "old settings");
  EXPECT_EQ(tmp.Tree(), (std::vector<std::string>{"folder.ini/", "settings.ini"}));
}

TEST(PosixOsCopy, FailingPartWayLeavesAnExistingTargetWhole) {
  TempFolder tmp;
  tmp.Write("big.bin", std::string(100000, 'x'));
  tmp.Write("mod/copy.bin", "the mod's own copy");

  bool sourceFailed = true;
  const OsError error = UnderFileSizeLimit(
      [&] { return Os().CopyContents(tmp / "big.bin", tmp / "mod/copy.bin", sourceFailed); });

  EXPECT_EQ(error.code, EFBIG);
  EXPECT_FALSE(sourceFailed);
  EXPECT_EQ(tmp.Read("mod/copy.bin"), "the mod's own copy");
  EXPECT_EQ(tmp.Tree("mod"), (std::vector<std::string>{"copy.bin"}));
}

TEST(PosixOsEnvironment, TempFolderAndClock) {
  const char* saved = getenv("TMPDIR");
  const std::string savedValue = saved ? saved : "";
  setenv("TMPDIR", "/var/tmp//", 1);
  EXPECT_EQ(Os().TempFolder(), "/var/tmp");
  unsetenv("TMPDIR");
  EXPECT_EQ(Os().TempFolder(), "/tmp");
  if (saved) setenv("TMPDIR", savedValue.c_str(), 1);

  EXPECT_EQ(Os().ProcessId(), static_cast<uint32_t>(getpid()));
  EXPECT_GT(Os().NowUtcNs(), 1'600'000'000'000'000'000);
  EXPECT_EQ(Os().CurrentDir(), fs::current_path().string());
}

TEST(PosixOsTempNames, AreKnownByTheirFileAndProcess) {
  struct Case {
    std::string name;
    bool temp;
    std::string base;
    uint32_t pid;
  } cases[] = {
      {TempNameBeside("JSGME.INI", 123, 4, ".tmp"), true, "JSGME.INI", 123},
      {TempNameBeside("M install.log", 77, 1, ".copy"), true, "M install.log", 77},
      {".a.b.c.9-10.copy", true, "a.b.c", 9},
      {"x.txt.12-3.tmp", false, "", 0},   // no leading dot
      {".x.txt.12-.tmp", false, "", 0},   // no number after the dash
      {".x.txt.1a-3.tmp", false, "", 0},  // not a process id
      {"..12-3.tmp", false, "", 0},       // no name
      {".x.txt.12-3.bak", false, "", 0},
      {".x.99999999999-3.tmp", false, "", 0},
  };
  for (const Case& c : cases) {
    std::string base;
    uint32_t pid = 0;
    EXPECT_EQ(SplitTempName(c.name, base, pid), c.temp) << c.name;
    if (!c.temp) continue;
    EXPECT_EQ(base, c.base) << c.name;
    EXPECT_EQ(pid, c.pid) << c.name;
    EXPECT_TRUE(IsTempNameOf(c.name, c.pid)) << c.name;
    EXPECT_FALSE(IsTempNameOf(c.name, c.pid + 1)) << c.name;
  }
}

TEST(PosixOsLock, ASecondHolderWaitsForTheFirst) {
  TempFolder tmp;
  intptr_t first = -1;
  intptr_t second = -1;
  ASSERT_TRUE(Os().TryLockFile(tmp / "lock", first).ok());
  EXPECT_EQ(Os().TryLockFile(tmp / "lock", second).code, EWOULDBLOCK);
  Os().UnlockFile(first);
  ASSERT_TRUE(Os().TryLockFile(tmp / "lock", second).ok());
  Os().UnlockFile(second);
}

// A new file appears under its name only when complete: nothing else is left beside it.
TEST(PosixOsCopy, ANewCopyLeavesNoOtherName) {
  TempFolder tmp;
  const std::string src =
      tmp.Write("src/a.bin", std::string(100000, 'a'), 1'600'000'000'123'456'789);
  tmp.MakeDir("dst");
  bool sourceFailed = true;
  ASSERT_TRUE(Os().CopyContents(src, tmp / "dst/a.bin", sourceFailed).ok());
  EXPECT_EQ(tmp.Tree("dst"), std::vector<std::string>{"a.bin"});
  EXPECT_EQ(tmp.ModTimeNs("dst/a.bin"), 1'600'000'000'123'456'789);
}
