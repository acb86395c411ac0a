// File, folder and shell utilities on real files, with faults injected where the disk
// cannot be made to fail on demand.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "fixtures/faulty_os.h"
#include "fixtures/temp_folder.h"
#include "support/errors.h"
#include "support/file_utils.h"
#include "support/os.h"
#include "support/time_utils.h"

namespace fs = std::filesystem;

namespace {
#ifdef _WIN32
// The value is a whole number of 100 ns ticks, so it reads back exactly: 1'234'567'890'123'456'700
// / 100 leaves no remainder.
constexpr int64_t SomeTimeNs = 1'234'567'890'123'456'700;  // Windows keeps 100 ns ticks
// Tests step a time forward by TickNs so that the new time is still distinct from the old one
// after the platform stores it.
constexpr int64_t TickNs = 100;                             // the smallest step it keeps
#else
// All nine nanosecond digits are set, so an exact comparison shows that none were rounded away.
constexpr int64_t SomeTimeNs = 1'234'567'890'123'456'789;
constexpr int64_t TickNs = 1;
#endif

// The expected message is built through the same OsError type the code under test uses, so the
// comparison does not depend on the platform's wording for an errno code.
std::string ErrorText(int code) { return OsError{code}.Message(); }

// A folder on another file system than the temporary folder, or "" when there is none.
std::string OtherFileSystem(const TempFolder& tmp) {
#ifdef _WIN32
  (void)tmp;
  // An empty result makes every caller skip or leave out its cross-file-system check.
  return "";  // the temporary folder's drive is all a test can count on
#else
  // Both paths are stat'ed so that their device ids can be compared.
  struct stat a {
  }, b{};
  // If either stat fails, no second file system is known, so "" is returned.
  if (stat(tmp.path().c_str(), &a) != 0 || stat("/dev/shm", &b) != 0) return "";
  // An equal st_dev means both paths are on one file system, and a /dev/shm that cannot be written
  // cannot take a moved file; either case gives "".
  if (a.st_dev == b.st_dev || access("/dev/shm", W_OK) != 0) return "";
  return "/dev/shm";
#endif
}
}  // namespace

// --- CopyFileKeepTime ----------------------------------------------------------------------

TEST(CopyFileKeepTime, CopiesAndKeepsTheExactTime) {
  TempFolder tmp;
  // Write returns the full path and sets the file's modification time to the given nanoseconds.
  const std::string src = tmp.Write("src/a.txt", "content", SomeTimeNs);
  tmp.MakeDir("dst");
  // The target does not exist yet, so the call must succeed with overwrite off.
  ASSERT_TRUE(CopyFileKeepTime(src, tmp / "dst/a.txt", false));
  EXPECT_EQ(tmp.Read("dst/a.txt"), "content");
  // Exact equality shows that the copy takes the source's time and not the time of copying.
  EXPECT_EQ(tmp.ModTimeNs("dst/a.txt"), SomeTimeNs);

  // The second source is one tick newer, so its time can be told apart from the first copy's.
  tmp.Write("src/b.txt", "newer", SomeTimeNs + TickNs);
  // Overwrite is on, so the existing dst/a.txt is replaced.
  ASSERT_TRUE(CopyFileKeepTime(tmp / "src/b.txt", tmp / "dst/a.txt", true));
  EXPECT_EQ(tmp.Read("dst/a.txt"), "newer");
  EXPECT_EQ(tmp.ModTimeNs("dst/a.txt"), SomeTimeNs + TickNs);
}

TEST(CopyFileKeepTime, RefusesWithoutTouchingAnything) {
  TempFolder tmp;
  tmp.Write("A/x.txt", "source", SomeTimeNs);
  tmp.Write("A/\xC3\xA9.txt", "accented");  // "é.txt"
  tmp.Write("target.txt", "target");
  // Snapshot lists name=content entries, as the MoveFileAny table shows, so comparing it
  // afterwards proves that no file appeared, vanished or changed.
  const std::vector<std::string> before = tmp.Snapshot();
  struct Case {
    std::string source, target;
    bool overwrite;
  } cases[] = {
      {tmp / "A/x.txt", tmp / "target.txt", false},            // target exists
      {tmp / "A/x.txt", tmp / "a/X.TXT", true},                // one file, A-Z folded
      {tmp / "A/\xC3\xA9.txt", tmp / "A/\xC3\x89.txt", true},  // one file, "É" folded
      {tmp / "A/missing.txt", tmp / "new.txt", true},          // no source
      {tmp / "A", tmp / "new.txt", true},                      // a folder is no file
  };
  for (const Case& c : cases) {
    // Both paths are streamed so that a failing row can be identified.
    EXPECT_FALSE(CopyFileKeepTime(c.source, c.target, c.overwrite)) << c.source << c.target;
  }
  EXPECT_EQ(tmp.Snapshot(), before);
  // The source time is checked separately because Snapshot holds no times.
  EXPECT_EQ(tmp.ModTimeNs("A/x.txt"), SomeTimeNs);
}

TEST(CopyFileKeepTime, RaisesTheMessageNamingTheFileAndReason) {
  TempFolder tmp;
  const std::string src = tmp.Write("src.txt", "s");
  tmp.MakeDir("a folder");
  struct Case {
    std::string target;
    std::string message;
  } cases[] = {
      {tmp / "no folder/x.txt",
       "Cannot create file \"" + (tmp / "no folder/x.txt") + "\". " + ErrorText(ENOENT)},
      {tmp / "a folder", "Cannot create file \"" + (tmp / "a folder") + "\". " + ErrorText(EISDIR)},
  };
  // ADD_FAILURE records a call that returns instead of throwing, without stopping the loop.
  for (const Case& c : cases) {
    try {
      CopyFileKeepTime(src, c.target, true);
      ADD_FAILURE() << "no error for " << c.target;
    } catch (const EFileError& e) {
      // The message names the full target path in quotes and then gives the OS reason text.
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }

  // Tests run as root, which reads every file: the unreadable source is injected.
  FaultyOs os;
  // The fault set on os below reaches CopyFileKeepTime only while scope is alive.
  ScopedOs scope(os);
  os.FailPath("src.txt", EACCES);
  try {
    CopyFileKeepTime(src, tmp / "copy.txt", false);
    ADD_FAILURE() << "no error for an unreadable source";
  } catch (const EFileError& e) {
    // "Cannot open" for the source, as against "Cannot create" for the target, shows which side
    // failed.
    EXPECT_EQ(std::string(e.what()), "Cannot open file \"" + src + "\". " + ErrorText(EACCES));
  }
  // An unopenable source must leave no empty copy behind.
  EXPECT_FALSE(tmp.Exists("copy.txt"));
}

// --- MoveFileAny ---------------------------------------------------------------------------

TEST(MoveFileAny, RenamesWithinOneFileSystem) {
  TempFolder tmp;
  const std::string src = tmp.Write("a.txt", "a", SomeTimeNs);
  // The inode is taken before the move; an unchanged st_ino afterwards shows a rename rather than
  // a copy and delete.
  struct stat before {};
  stat(src.c_str(), &before);
  ASSERT_TRUE(MoveFileAny(src, tmp / "b.txt", false));
  struct stat after {};
  stat((tmp / "b.txt").c_str(), &after);
  EXPECT_EQ(after.st_ino, before.st_ino);  // renamed, not copied
  EXPECT_FALSE(tmp.Exists("a.txt"));

  // The target exists in another spelling; replacing it is one rename onto the name as it
  // stands on disk, so the target is never gone in between.
  struct Case {
    bool overwrite;
    bool result;
    // The expected Snapshot after the call, as name=content entries.
    std::vector<std::string> after;
  } cases[] = {{false, false, {"b.txt=b", "c.txt=c"}}, {true, true, {"b.txt=c"}}};
  for (const Case& c : cases) {
    // Clears anything the previous round left under the target's spelling, so each round starts
    // with only b.txt and c.txt.
    fs::remove(tmp / "B.TXT");
    tmp.Write("b.txt", "b");
    tmp.Write("c.txt", "c");
    // The target is spelled B.TXT, while the file on disk is b.txt.
    EXPECT_EQ(MoveFileAny(tmp / "c.txt", tmp / "B.TXT", c.overwrite), c.result);
    // With overwrite, the result keeps the disk spelling b.txt and holds c's content; without it,
    // both files stay as written.
    EXPECT_EQ(tmp.Snapshot(), c.after);
  }
}

TEST(MoveFileAny, OneFileUnderTwoSpellingsIsLeftAlone) {
  TempFolder tmp;
  tmp.Write("Data/File.txt", "precious");
  // Even with overwrite on, a move onto the same file is refused; deleting the source after such a
  // move would lose the content.
  EXPECT_FALSE(MoveFileAny(tmp / "Data/File.txt", tmp / "data/FILE.TXT", true));
  EXPECT_EQ(tmp.Read("Data/File.txt"), "precious");
}

TEST(MoveFileAny, AcrossFileSystemsCopiesKeepingTimeThenDeletes) {
  TempFolder tmp;
  const std::string src = tmp.Write("a.txt", "payload", SomeTimeNs);
  tmp.MakeDir("other");
  FaultyOs os;
  ScopedOs scope(os);
  // EXDEV is what a rename reports across devices; it is injected here so that the copy path runs
  // on a single disk.
  os.FailMethod("Rename", EXDEV);
  ASSERT_TRUE(MoveFileAny(src, tmp / "other/a.txt", false));
  EXPECT_FALSE(tmp.Exists("a.txt"));
  EXPECT_EQ(tmp.Read("other/a.txt"), "payload");
  // The copy fallback keeps the exact modification time.
  EXPECT_EQ(tmp.ModTimeNs("other/a.txt"), SomeTimeNs);

  // Another failure of the rename is no reason to copy.
  os.Clear();
  // EACCES is not a cross-device error, so no copy is tried and the source stays where it is.
  os.FailMethod("Rename", EACCES);
  tmp.Write("b.txt", "b");
  EXPECT_FALSE(MoveFileAny(tmp / "b.txt", tmp / "other/b.txt", false));
  EXPECT_TRUE(tmp.Exists("b.txt"));
  EXPECT_FALSE(tmp.Exists("other/b.txt"));
}

TEST(MoveFileAny, AcrossARealFileSystemBoundary) {
  TempFolder tmp;
  const std::string other = OtherFileSystem(tmp);
  if (other.empty()) GTEST_SKIP() << "no second file system to move to";
  const std::string src = tmp.Write("a.txt", "payload", SomeTimeNs);
  // The process id in the name keeps parallel runs from colliding in the shared folder.
  const std::string target = other + "/korvane-move-" + std::to_string(Os().ProcessId());
  ASSERT_TRUE(MoveFileAny(src, target, false));
  ASSERT_TRUE(fs::exists(target));
  EXPECT_EQ(PathTimeNs(target), SomeTimeNs);
  EXPECT_FALSE(tmp.Exists("a.txt"));
  // The target lies outside tmp, so it is removed here.
  fs::remove(target);
}

// --- temporary names and hard links ---------------------------------------------------------

TEST(TempNames, MakeTempFileCreatesAnEmptyTildeFile) {
  TempFolder tmp;
  const std::string first = MakeTempFile(tmp.path());
  // A folder given with a trailing separator must also work.
  const std::string second = MakeTempFile(tmp / "");
  EXPECT_NE(first, second);
  for (const std::string& path : {first, second}) {
    // rfind with position 0 tests whether the path starts with the folder.
    EXPECT_EQ(path.rfind(tmp.path(), 0), 0u);
    EXPECT_EQ(fs::path(path).filename().string()[0], '~');
    EXPECT_TRUE(fs::is_regular_file(path));
    EXPECT_EQ(fs::file_size(path), 0u);
  }
  const std::string unique = UniqueFileName(tmp.path());
  EXPECT_FALSE(fs::exists(unique));
  // Comparing the parent with tmp's parent shows that UniqueFileName gives a sibling of the named
  // path, not a file inside it.
  EXPECT_EQ(fs::path(unique).parent_path(), fs::path(tmp.path()).parent_path());

  try {
    MakeTempFile(tmp / "missing");
    ADD_FAILURE() << "no error for a missing folder";
  } catch (const EFileError& e) {
    // Here the message is only the OS reason text, unlike the quoted messages from
    // CopyFileKeepTime.
    EXPECT_EQ(std::string(e.what()), ErrorText(ENOENT));
  }
}

TEST(TempNames, HardLinksWorkOnOneFileSystemOnly) {
  TempFolder tmp;
  tmp.MakeDir("mods");
  tmp.MakeDir("game");
  // The trailing slash on the game folder is accepted.
  EXPECT_TRUE(HardLinksWork(tmp / "mods", tmp / "game/"));
  const std::string other = OtherFileSystem(tmp);
  if (!other.empty()) {
    // A hard link cannot cross file systems, so the probe reports false.
    EXPECT_FALSE(HardLinksWork(tmp / "mods", other));
  }
  {
    FaultyOs os;
    ScopedOs scope(os);
    // A refused link (EPERM) reads as false, not as an error.
    os.FailMethod("HardLink", EPERM);
    EXPECT_FALSE(HardLinksWork(tmp / "mods", tmp / "game"));
  }
  // The probe files are gone either way, also when the target folder refuses them.
  EXPECT_THROW(HardLinksWork(tmp / "mods", tmp / "no such folder"), EFileError);
  // Tree lists folders with a trailing slash.
  EXPECT_EQ(tmp.Tree(), (std::vector<std::string>{"game/", "mods/"}));

  const std::string file = tmp.Write("mods/f.txt", "f");
  // The new link's path comes first and the existing file second.
  ASSERT_TRUE(MakeHardLink(tmp / "game/f.txt", file));
  EXPECT_EQ(PathLinkCount(file), 2u);
  // The link name now exists, so a second link returns false.
  EXPECT_FALSE(MakeHardLink(tmp / "game/f.txt", file));
}

// --- queries -------------------------------------------------------------------------------

TEST(FileQueries, ExistenceAndExtFileInfo) {
  // Skips the test where symbolic links cannot be made.
  SKIP_WITHOUT_SYMLINKS();
  TempFolder tmp;
  tmp.Write("dir/file.txt", "12345", SomeTimeNs);
  fs::create_directory_symlink(tmp / "dir", tmp / "dirlink");
  struct Case {
    const char* rel;
    bool file, dir, any;
  } cases[] = {
      {"dir/file.txt", true, false, true},
      {"DIR/FILE.TXT", true, false, true},
      {"dir", false, true, true},
      {"dirlink", false, true, true},  // a link to a folder is one
      {"missing", false, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FileExists(tmp / c.rel), c.file) << c.rel;
    // The "DIR/FILE.TXT" row passes even on a case-sensitive file system, so lookups fold case.
    EXPECT_EQ(DirectoryExists(tmp / c.rel), c.dir) << c.rel;
    EXPECT_EQ(PathExists(tmp / c.rel), c.any) << c.rel;
  }

  TExtFileInfo info;
  GetExtFileInfo(tmp / "Dir/File.txt", info);
  // Name keeps the spelling that was asked for, not the spelling on disk.
  EXPECT_EQ(info.Name, tmp / "Dir/File.txt");
  EXPECT_EQ(info.Size, 5);
  // A plain file reports Archive alone.
  EXPECT_EQ(info.Attribs, static_cast<int32_t>(FileAttr::Archive));
  EXPECT_EQ(info.LastWrite, NsToDate(SomeTimeNs));

  // Size is primed with 77 so that the call below can be seen to leave it untouched.
  info.Size = 77;
  GetExtFileInfo(tmp / "missing", info);
  // A missing path is marked by the empty Name.
  EXPECT_EQ(info.Name, "");
  EXPECT_EQ(info.Size, 77);  // the other fields keep what they held

  GetExtFileInfo(tmp / "dir", info);
  EXPECT_EQ(info.Attribs, static_cast<int32_t>(FileAttr::Directory));
  // A folder reports size 0.
  EXPECT_EQ(info.Size, 0);
}

TEST(FileQueries, ModTimeInLocalTimeRoundTrips) {
  TempFolder tmp;
  const std::string file = tmp.Write("a.txt", "x", SomeTimeNs);
  // GetFileModTime returns local time as a date value.
  const double local = GetFileModTime(file);
  EXPECT_DOUBLE_EQ(local, UtcToLocalDate(NsToDate(SomeTimeNs)));
  ASSERT_TRUE(SetFileModTime(file, local + 1.0));
  // SetFileModTime takes local time and stores UTC, so the stored nanoseconds equal the UTC date
  // plus the same 1.0.
  EXPECT_EQ(tmp.ModTimeNs("a.txt"), DateToNs(NsToDate(SomeTimeNs) + 1.0));
  // A missing file gives 0.0 rather than an error.
  EXPECT_EQ(GetFileModTime(tmp / "missing"), 0.0);
  EXPECT_FALSE(SetFileModTime(tmp / "missing", local));
}

// --- attributes --------------------------------------------------------------------------

TEST(ChangeFileAttr, SetsAndClearsBitsKeepingTheOthers) {
  TempFolder tmp;
  const std::string dir = tmp.MakeDir("!BACKUP");
  // ChangeFileAttr returns an errno code, with 0 for success.
  EXPECT_EQ(ChangeFileAttr(tmp / "missing", FileAttr::Hidden, true), ENOENT);
  ASSERT_EQ(ChangeFileAttr(dir, FileAttr::ReadOnly, true), 0);
  FileStat st;
  // Stat fills attribs with the attribute bits as the file utilities report them.
  Os().Stat(dir, st);
  // Wine keeps no read-only bit on a folder (it maps the bit to the write permission of
  // files only); Windows and the POSIX layer do.
  const uint32_t readOnly = RunningUnderWine() ? 0 : FileAttr::ReadOnly;
  EXPECT_EQ(st.attribs, FileAttr::Directory | readOnly);

#ifndef _WIN32
  // The hidden bit of a folder without a dot lives in an extended attribute here.
  const std::string probe = tmp.Write("probe", "");
  // The probe tests whether the file system takes extended attributes at all; without them the
  // hidden bit cannot be stored.
  if (lsetxattr(probe.c_str(), "user.DOSATTRIB", "0x0", 3, 0) != 0) {
    GTEST_SKIP() << "the file system refuses extended attributes";
  }
#endif
  ASSERT_EQ(ChangeFileAttr(dir, FileAttr::Hidden, true), 0);
  Os().Stat(dir, st);
  EXPECT_EQ(st.attribs, FileAttr::Directory | readOnly | FileAttr::Hidden);
  // Clearing ReadOnly must leave Hidden and Directory as they are.
  ASSERT_EQ(ChangeFileAttr(dir, FileAttr::ReadOnly, false), 0);
  Os().Stat(dir, st);
  // ReadOnly is gone here on every platform, so the Wine adjustment is not needed.
  EXPECT_EQ(st.attribs, FileAttr::Directory | FileAttr::Hidden);
}

// --- folders -------------------------------------------------------------------------------

TEST(Folders, DirIsEmpty) {
  TempFolder tmp;
  tmp.MakeDir("empty");
  // A folder holding only a dot file is still not empty.
  tmp.Write("hidden/.only", "");
  tmp.Write("full/a", "");
  tmp.Write("file", "");
  struct Case {
    const char* rel;
    bool empty;
  } cases[] = {{"empty", true},  {"hidden", false},  {"full", false}, {"missing", true},
               {"EMPTY/", true}, {"Hidden/", false}, {"file", false}};  // a file is no empty folder
                                                                        // to remove
  for (const Case& c : cases) EXPECT_EQ(DirIsEmpty(tmp / c.rel), c.empty) << c.rel;
}

TEST(Folders, ForceDirectoriesCreatesParentsInTheirExistingSpelling) {
  TempFolder tmp;
  // The folder exists on disk as lowercase "data".
  tmp.MakeDir("game/data");
  // "Data" resolves to the existing "data", and the new parts are made as spelled.
  EXPECT_TRUE(ForceDirectories(tmp / "game/Data/Textures/Sky/"));
  // Another spelling of the same path makes nothing new.
  EXPECT_TRUE(ForceDirectories(tmp / "game/DATA/textures/sky"));
  EXPECT_TRUE(ForceDirectories(tmp / "game"));
  // Tree lists paths relative to "game", so the result shows one data folder with the new parts
  // under it.
  EXPECT_EQ(tmp.Tree("game"),
            (std::vector<std::string>{"data/", "data/Textures/", "data/Textures/Sky/"}));
  tmp.Write("game/file", "");
  // A file in the middle of the path makes the call fail and creates nothing.
  EXPECT_FALSE(ForceDirectories(tmp / "game/file/sub"));
  EXPECT_FALSE(tmp.Exists("game/file/sub"));
}

// --- shell ---------------------------------------------------------------------------------

TEST(Shell, DeleteRemovesATreeButNeverFollowsALink) {
  SKIP_WITHOUT_SYMLINKS();
  TempFolder tmp;
  tmp.Write("outside/keep.txt", "keep");
  tmp.Write("tree/a/b/c.txt", "c");
  tmp.Write("tree/.hidden", "h");
  const std::string readOnly = tmp.Write("tree/a/readonly.txt", "r");
  // With every write bit removed, the delete must still remove a read-only file.
  fs::permissions(readOnly, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  // Both links point outside the tree, so following them would delete "outside".
  fs::create_directory_symlink(tmp / "outside", tmp / "tree/a/link");
  fs::create_symlink(tmp / "outside/keep.txt", tmp / "tree/filelink");

  EXPECT_TRUE(ShellDelete(tmp / "tree/"));
  // The links themselves are removed while their targets remain.
  EXPECT_EQ(tmp.Tree(), (std::vector<std::string>{"outside/", "outside/keep.txt"}));

  fs::create_directory_symlink(tmp / "outside", tmp / "toplink");
  // Deleting a link at the top removes only the link.
  EXPECT_TRUE(ShellDelete(tmp / "toplink"));
  EXPECT_EQ(tmp.Read("outside/keep.txt"), "keep");
  // A case-folded path still finds and deletes the real file.
  EXPECT_TRUE(ShellDelete(tmp / "OUTSIDE/KEEP.TXT"));
  // A missing path counts as success.
  EXPECT_TRUE(ShellDelete(tmp / "missing"));
  EXPECT_EQ(tmp.Tree(), (std::vector<std::string>{"outside/"}));
}

TEST(Shell, MoveRenamesOrCopiesTheTree) {
  TempFolder tmp;
  tmp.Write("mods/Old/data/a.txt", "a", SomeTimeNs);
  tmp.Write("mods/Old/b.txt", "b");
  tmp.Write("mods/Taken/x.txt", "x");
  // Snapshot of a subfolder lists entries relative to it, so it can be compared with the moved
  // tree.
  const std::vector<std::string> oldTree = tmp.Snapshot("mods/Old");

  EXPECT_TRUE(ShellMove(tmp / "mods/Old", tmp / "mods/New"));
  EXPECT_EQ(tmp.Snapshot("mods/New"), oldTree);
  // A rename that changes only the letter case must work.
  EXPECT_TRUE(ShellMove(tmp / "mods/new", tmp / "mods/NEW"));  // letter case only
  EXPECT_TRUE(tmp.IsDir("mods/NEW"));
  // The target exists under another spelling, so the move is refused instead of merging the
  // folders.
  EXPECT_FALSE(ShellMove(tmp / "mods/NEW", tmp / "mods/taken"));  // never merged
  EXPECT_FALSE(ShellMove(tmp / "mods/missing", tmp / "mods/x"));
  EXPECT_EQ(tmp.Snapshot("mods/Taken"), (std::vector<std::string>{"x.txt=x"}));

  FaultyOs os;
  ScopedOs scope(os);
  // The EXDEV fault forces the copy path for a whole tree.
  os.FailMethod("Rename", EXDEV);
  EXPECT_TRUE(ShellMove(tmp / "mods/NEW", tmp / "mods/Copied"));
  EXPECT_FALSE(tmp.Exists("mods/NEW"));
  EXPECT_EQ(tmp.Snapshot("mods/Copied"), oldTree);
  // Times inside the copied tree are kept exactly.
  EXPECT_EQ(tmp.ModTimeNs("mods/Copied/data/a.txt"), SomeTimeNs);

  // A copy that fails half-way leaves the source whole and no partial copy.
  os.FailPath(Native("Copied/b.txt"), EIO);
  EXPECT_FALSE(ShellMove(tmp / "mods/Copied", tmp / "mods/Again"));
  EXPECT_EQ(tmp.Snapshot("mods/Copied"), oldTree);
  EXPECT_FALSE(tmp.Exists("mods/Again"));
}

// --- switches and characters ----------------------------------------------------------------

TEST(Switches, HasSwitchLooksAtTheSecondCharacterOnly) {
  struct Case {
    std::vector<std::string> args;
    bool hasU;
  } cases[] = {
      {{"/update"}, true}, {{"-u"}, true},        {{"/U"}, true}, {{"x", "-Ux"}, true},
      {{"U"}, false},      {{"-x"}, false},       {{"-"}, false}, {{}, false},
      {{"u-"}, false},     {{"--update"}, false},
  };
  for (const Case& c : cases) {
    // SetProgramArgs replaces the arguments that HasSwitch reads.
    SetProgramArgs(c.args);
    // Any argument counts; only its second character matters, compared without case, so "--update"
    // and "u-" fail while "-Ux" passes.
    EXPECT_EQ(HasSwitch('U'), c.hasU) << (c.args.empty() ? "" : c.args.back());
    EXPECT_EQ(HasSwitch('u'), c.hasU);
  }
  // The arguments are reset so that later tests see no switches.
  SetProgramArgs({});
}

TEST(Switches, FirstCharOf) {
  struct Case {
    const char* text;
    const char* chars;
    int pos;
  } cases[] = {
      {"abc", "xyz", -1}, {"my|mod", "\\/:*?\"<>|.", 3},
      {"", "abc", -1},    {"abc", "", -1},
      {"a.b.c", ".", 2},  {"x", "x", 1},
  };
  // The position is 1-based, as "x" in "x" gives 1 and "|" in "my|mod" gives 3; -1 means no match
  // or an empty text or set.
  for (const Case& c : cases) EXPECT_EQ(FirstCharOf(c.text, c.chars), c.pos) << c.text;
}
