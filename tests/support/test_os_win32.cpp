// The Win32 OS layer on real files: what it promises as the POSIX layer does, and where
// Windows itself would answer otherwise (read-only files, long paths, UTF-16 names).
#include <gtest/gtest.h>
#include <windows.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "fixtures/temp_folder.h"
#include "support/os.h"

namespace fs = std::filesystem;

namespace {

// Reads the attribute word straight through the wide Win32 call, bypassing the Os layer, so a test
// can check what really landed on disk; the UTF-8 path reaches UTF-16 through u8path.
DWORD NativeAttribs(const std::string& path) {
  return GetFileAttributesW(fs::u8path(path).wstring().c_str());
}

// Replaces the whole attribute word, not single bits, and reports success when SetFileAttributesW
// returns nonzero.
bool SetNativeAttribs(const std::string& path, DWORD attribs) {
  return SetFileAttributesW(fs::u8path(path).wstring().c_str(), attribs) != 0;
}

}  // namespace

// Resolve swaps each existing component for its spelling on disk and keeps a trailing delimiter.
// Once one component is missing, the rest stays as given: in "game/data/new/Sub.txt" only
// "Game/Data" is respelled.
TEST(Win32OsResolve, GivesEachExistingComponentItsSpellingOnDisk) {
  TempFolder tmp;
  tmp.Write("Game/Data/Rock.dds", "r");
  struct Case {
    std::string given;
    std::string resolved;
  } cases[] = {
      {tmp / "game/data/rock.dds", tmp / "Game/Data/Rock.dds"},
      {tmp / "GAME/DATA/", tmp / "Game/Data/"},
      // What does not exist keeps the spelling given, after the part that does.
      {tmp / "game/data/new/Sub.txt", tmp / "Game/Data/new/Sub.txt"},
      {tmp / "missing/data", tmp / "missing/data"},
  };
  // Streaming the given path names the failing case in the test output.
  for (const Case& c : cases) EXPECT_EQ(Os().Resolve(c.given), c.resolved) << c.given;

  FileStat st;
  // A mixed-case path still finds the file, and Stat reports the on-disk spelling and the one byte
  // written.
  ASSERT_TRUE(Os().Stat(tmp / "GAME/data/ROCK.DDS", st).ok());
  EXPECT_EQ(st.name, tmp / "Game/Data/Rock.dds");
  EXPECT_EQ(st.size, 1);
  // Names that differ only in letter case are one file here, as the engine expects.
  EXPECT_EQ(Os().CreateNewFile(tmp / "game/data/ROCK.DDS", "x").code, EEXIST);
}

// The target is given as "DST.TXT", so the existing "dst.txt" only counts as taken if names are
// matched without regard to case.
TEST(Win32OsRename, KeepsAnExistingTargetUnlessReplacingAndChangesTheCaseOfAName) {
  TempFolder tmp;
  struct Case {
    bool replace;
    int code;
    const char* target;
  } cases[] = {{false, EEXIST, "dst"}, {true, 0, "src"}};
  // Both files are rewritten on each pass, so the replacing case starts from the same state the
  // first case left behind.
  for (const Case& c : cases) {
    const std::string src = tmp.Write("src.txt", "src");
    tmp.Write("dst.txt", "dst");
    // Without replace the call fails with EEXIST and both files stay; with replace "dst.txt" takes
    // the source's content and "src.txt" is gone.
    EXPECT_EQ(Os().Rename(src, tmp / "DST.TXT", c.replace).code, c.code);
    EXPECT_EQ(tmp.Read("dst.txt"), c.target);
    EXPECT_EQ(tmp.Exists("src.txt"), !c.replace);
  }
  ASSERT_TRUE(Os().Rename(tmp / "dst.txt", tmp / "Moved.txt", false).ok());
  // Source and target are the same file in different case, so this must rename instead of failing
  // with EEXIST. The final tree holds only "MOVED.txt" because the replacing case consumed
  // "src.txt".
  ASSERT_TRUE(Os().Rename(tmp / "moved.txt", tmp / "MOVED.txt", false).ok());
  EXPECT_EQ(tmp.Tree(), (std::vector<std::string>{"MOVED.txt"}));
}

// rename(2) and unlink(2) do not look at a file's own permissions; Windows refuses to
// replace or delete a read-only file. The layer gives the POSIX answer.
TEST(Win32OsReadOnly, FilesAreReplacedAndDeletedAsOnPosix) {
  TempFolder tmp;
  const std::string locked = tmp.Write("locked.txt", "old");
  // The read-only bit is set through the layer first, so the replace below meets a file Windows
  // itself would refuse.
  ASSERT_TRUE(Os().SetAttribs(locked, FileAttr::ReadOnly).ok());
  const std::string src = tmp.Write("new.txt", "new");
  ASSERT_TRUE(Os().Rename(src, locked, true).ok());
  EXPECT_EQ(tmp.Read("locked.txt"), "new");

  const std::string again = tmp.Write("again.txt", "again");
  ASSERT_TRUE(Os().SetAttribs(again, FileAttr::ReadOnly).ok());
  ASSERT_TRUE(Os().DeleteFile(again).ok());
  EXPECT_FALSE(tmp.Exists("again.txt"));

  // Directories get the same treatment: a read-only folder can still be removed.
  const std::string dir = tmp.MakeDir("folder");
  ASSERT_TRUE(Os().SetAttribs(dir, FileAttr::ReadOnly).ok());
  EXPECT_TRUE(Os().RemoveDir(dir).ok());
  EXPECT_FALSE(tmp.Exists("folder"));
}

// Both calls map each obstacle to one errno. A folder passed to DeleteFile gives EISDIR, and a
// missing parent folder gives ENOENT just like a missing file.
TEST(Win32OsFiles, DeleteAndRemoveTellWhatStoodInTheWay) {
  TempFolder tmp;
  tmp.Write("full/a.txt", "a");
  tmp.MakeDir("empty");
  struct Case {
    const char* what;
    int code;
  } deletes[] = {{"missing.txt", ENOENT}, {"full", EISDIR}, {"nofolder/x.txt", ENOENT}},
    removes[] = {{"full", ENOTEMPTY}, {"missing", ENOENT}, {"empty", 0}};
  for (const Case& c : deletes) EXPECT_EQ(Os().DeleteFile(tmp / c.what).code, c.code) << c.what;
  for (const Case& c : removes) EXPECT_EQ(Os().RemoveDir(tmp / c.what).code, c.code) << c.what;
  // The message text matches the usual C library wording for ENOENT.
  EXPECT_EQ(OsError{ENOENT}.Message(), "No such file or directory");
}

TEST(Win32OsCopy, CopiesKeepingTheTimeAndTellsWhichSideFailed) {
  TempFolder tmp;
  // 3 MiB plus 17 bytes, so the size is no multiple of a power-of-two buffer. The i / 4096 term
  // changes the pattern from one 4096-byte block to the next, so a chunk copied to the wrong
  // offset shows up.
  std::string big(3 * 1024 * 1024 + 17, '\0');
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 + i / 4096);
  // The value ends in 00, so it stays exact when stored in 100 ns units.
  constexpr int64_t time = 1'600'000'000'123'456'700;  // Windows keeps 100 ns ticks
  const std::string src = tmp.Write("src.bin", big, time);
  tmp.Write("dst.bin", "longer old content that must not linger at the end of the copy......");
  bool sourceFailed = true;
  ASSERT_TRUE(Os().CopyContents(src, tmp / "dst.bin", sourceFailed).ok());
  EXPECT_EQ(tmp.Read("dst.bin"), big);
  EXPECT_EQ(tmp.ModTimeNs("dst.bin"), time);
  // A missing target folder fails with ENOENT; the same copy succeeds once the folder exists.
  ASSERT_TRUE(Os().CopyContents(src, tmp / "dir/new.bin", sourceFailed).code == ENOENT);
  tmp.MakeDir("dir");
  ASSERT_TRUE(Os().CopyContents(src, tmp / "dir/new.bin", sourceFailed).ok());
  EXPECT_EQ(tmp.Tree("dir"), std::vector<std::string>{"new.bin"});  // no temporary name left
  EXPECT_EQ(tmp.ModTimeNs("dir/new.bin"), time);

  // A read-only target is replaced by the copy, as on POSIX.
  ASSERT_TRUE(Os().SetAttribs(tmp / "dst.bin", FileAttr::ReadOnly).ok());
  tmp.Write("small.txt", "small");
  // At this point "dst.bin" holds the 3 MiB copy, so reading back exactly "small" shows the target
  // was truncated and not overwritten in place.
  ASSERT_TRUE(Os().CopyContents(tmp / "small.txt", tmp / "dst.bin", sourceFailed).ok());
  EXPECT_EQ(tmp.Read("dst.bin"), "small");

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
  // The flag is preset to the opposite of the expected answer, which proves every failing call
  // writes it.
  for (const Case& c : cases) {
    sourceFailed = !c.sourceFailed;
    EXPECT_EQ(Os().CopyContents(c.src, c.dst, sourceFailed).code, c.code) << c.src << c.dst;
    EXPECT_EQ(sourceFailed, c.sourceFailed) << c.src << " " << c.dst;
  }
  // No failing case leaves a file named "x" behind.
  EXPECT_FALSE(tmp.Exists("x"));
}

TEST(Win32OsLinks, AHardLinkIsOneFileToStatListingAndCopy) {
  TempFolder tmp;
  const std::string src = tmp.Write("a.txt", "precious");
  ASSERT_TRUE(Os().HardLink(src, tmp / "b.txt").ok());
  // Linking to a name that now exists fails with EEXIST.
  EXPECT_EQ(Os().HardLink(src, tmp / "b.txt").code, EEXIST);
  EXPECT_EQ(PathLinkCount(src), 2u);
  FileStat a, b;
  ASSERT_TRUE(Os().Stat(src, a).ok());
  ASSERT_TRUE(Os().Stat(tmp / "b.txt", b).ok());
  EXPECT_TRUE(a.sameFileAs(b));
  std::vector<FileStat> entries;
  // The folder lists both names, and the two entries carry the same file identity as Stat's
  // result.
  ASSERT_TRUE(Os().ListDir(tmp.path(), entries).ok());
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_TRUE(entries[0].sameFileAs(entries[1]));
  EXPECT_TRUE(entries[0].sameFileAs(a));

  bool sourceFailed = true;
  // Copying a file onto a hard link of itself fails with EBUSY. Truncating the target first would
  // empty the source, so the content must still read "precious".
  EXPECT_EQ(Os().CopyContents(src, tmp / "b.txt", sourceFailed).code, EBUSY);
  EXPECT_EQ(tmp.Read("a.txt"), "precious");
}

TEST(Win32OsAttributes, NativeBitsAsTheEngineTestsThem) {
  TempFolder tmp;
  const std::string file = tmp.Write("f/plain.txt", "12345", 1'500'000'000'000'000'000);
  // Only Archive is set at the start, so it appears in every expected value. SetAttribs changes
  // the other bits and leaves Archive alone, even in the case that sets nothing.
  ASSERT_TRUE(SetNativeAttribs(file, FILE_ATTRIBUTE_ARCHIVE));
  struct Case {
    uint32_t set;
    uint32_t seen;
  } cases[] = {
      {FileAttr::Hidden, FileAttr::Archive | FileAttr::Hidden},
      {FileAttr::Hidden | FileAttr::System | FileAttr::ReadOnly,
       FileAttr::Archive | FileAttr::Hidden | FileAttr::System | FileAttr::ReadOnly},
      {0, FileAttr::Archive},
  };
  // Each case checks that Stat and ListDir agree on attributes, size, time and file id.
  for (const Case& c : cases) {
    ASSERT_TRUE(Os().SetAttribs(file, c.set).ok()) << c.set;
    FileStat st;
    ASSERT_TRUE(Os().Stat(file, st).ok());
    EXPECT_EQ(st.attribs, c.seen) << c.set;
    std::vector<FileStat> entries;
    ASSERT_TRUE(Os().ListDir(tmp / "f", entries).ok());
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].attribs, c.seen) << c.set;
    EXPECT_EQ(entries[0].size, 5);
    EXPECT_EQ(entries[0].mtimeNs, 1'500'000'000'000'000'000);
    EXPECT_EQ(entries[0].fileId, st.fileId);
  }
  // After the last case sets nothing, the hidden bit is checked through the native call to confirm
  // it really was cleared.
  EXPECT_EQ(NativeAttribs(file) & FILE_ATTRIBUTE_HIDDEN, 0u);
  FileStat folder;
  ASSERT_TRUE(Os().Stat(tmp / "f", folder).ok());
  EXPECT_TRUE(folder.isDir());
  // A folder reports size 0.
  EXPECT_EQ(folder.size, 0);
  EXPECT_EQ(Os().SetAttribs(tmp / "missing", FileAttr::Hidden).code, ENOENT);
}

TEST(Win32OsWriteFileAtomic, ReplacesKeepingTheOldFilesBitsAndLeavesNoTemporaryFile) {
  TempFolder tmp;
  const std::string file = tmp.Write("JSGME.INI", "old");
  // The old file is both hidden and read-only; the replacement must still succeed and keep both
  // bits.
  ASSERT_TRUE(Os().SetAttribs(file, FileAttr::Hidden | FileAttr::ReadOnly).ok());
  ASSERT_TRUE(Os().WriteFileAtomic(file, "new").ok());
  EXPECT_EQ(tmp.Read("JSGME.INI"), "new");
  FileStat st;
  ASSERT_TRUE(Os().Stat(file, st).ok());
  EXPECT_EQ(st.attribs & (FileAttr::Hidden | FileAttr::ReadOnly),
            FileAttr::Hidden | FileAttr::ReadOnly);
  ASSERT_TRUE(Os().WriteFileAtomic(tmp / "fresh.ini", "fresh").ok());
  // Only the two names are listed, so no temporary file is left next to them.
  EXPECT_EQ(tmp.Tree(), (std::vector<std::string>{"JSGME.INI", "fresh.ini"}));
  EXPECT_EQ(Os().WriteFileAtomic(tmp / "no/folder.ini", "x").code, ENOENT);
  // FlushFolder on a missing folder fails with ENOENT.
  EXPECT_EQ(Os().FlushFolder(tmp / "no").code, ENOENT);
}

// Paths past MAX_PATH (260) work without the program's long-path opt-in.
TEST(Win32OsLongPaths, EveryCallWorksPastMaxPath) {
  TempFolder tmp;
  std::string rel;
  std::string dir = tmp.path();
  // Each level adds forty 'd's, the current length of rel and a '/'. The first level adds 42
  // characters ("…0/"), the second 43 ("…42/"). Every level is created in turn, since its parent
  // must exist, until the path reaches 400 characters.
  while (dir.size() < 400) {
    rel += std::string(40, 'd') + std::to_string(rel.size()) + "/";
    dir = tmp / rel;
    ASSERT_TRUE(Os().CreateDir(dir).ok()) << dir.size();
  }
  const std::string file = dir + "file.txt";
  ASSERT_GT(file.size(), 300u);
  ASSERT_TRUE(Os().CreateNewFile(file, "deep").ok());
  ASSERT_TRUE(Os().AppendFile(file, " and more").ok());
  std::string data;
  ASSERT_TRUE(Os().ReadFile(file, data).ok());
  EXPECT_EQ(data, "deep and more");
  // Offset 5 and length 3 in "deep and more" give "and".
  ASSERT_TRUE(Os().ReadFileAt(file, 5, 3, data).ok());
  EXPECT_EQ(data, "and");
  FileStat st;
  ASSERT_TRUE(Os().Stat(file, st).ok());
  EXPECT_EQ(st.size, 13);
  // Written in place, the file grows where the data runs past its end.
  ASSERT_TRUE(Os().OverwriteFileAt(file, 9, "MORE!").ok());
  ASSERT_TRUE(Os().ReadFile(file, data).ok());
  EXPECT_EQ(data, "deep and MORE!");
  EXPECT_EQ(Os().OverwriteFileAt(dir + "missing.txt", 0, "x").code, ENOENT);
  bool sourceFailed = true;
  ASSERT_TRUE(Os().CopyContents(file, dir + "copy.txt", sourceFailed).ok());
  ASSERT_TRUE(Os().HardLink(file, dir + "link.txt").ok());
  ASSERT_TRUE(Os().Rename(dir + "copy.txt", dir + "moved.txt", false).ok());
  ASSERT_TRUE(Os().WriteFileAtomic(dir + "state.ini", "state").ok());
  std::vector<FileStat> entries;
  ASSERT_TRUE(Os().ListDir(dir, entries).ok());
  // Four names remain: file, link, moved and state, because "copy.txt" was renamed away.
  EXPECT_EQ(entries.size(), 4u);
  std::string real;
  ASSERT_TRUE(Os().RealPath(file, real).ok());
  EXPECT_EQ(fs::path(real), fs::path(Os().Resolve(file)));
  for (const char* name : {"file.txt", "link.txt", "moved.txt", "state.ini"}) {
    EXPECT_TRUE(Os().DeleteFile(dir + name).ok()) << name;
  }
  // Only the deepest folder is removed, after it has been emptied.
  EXPECT_TRUE(Os().RemoveDir(dir).ok());
}

// UTF-8 in the engine, UTF-16 on disk: a name outside the ANSI code page survives.
TEST(Win32OsNames, Utf8NamesRoundTripThroughTheWideApi) {
  TempFolder tmp;
  const std::string name = "\xC5\x81\xC3\xB3\x64\xC5\xBA \xE2\x98\x83 \xF0\x9F\x8E\xAE.txt";  // Łódź ☃ 🎮
  ASSERT_TRUE(Os().CreateNewFile(tmp / name, "unicode").ok());
  // std::filesystem checks on its own that the file exists under its UTF-16 name.
  EXPECT_TRUE(fs::exists(fs::path(tmp.path()) / fs::u8path(name)));
  std::vector<FileStat> entries;
  ASSERT_TRUE(Os().ListDir(tmp.path(), entries).ok());
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, name);
  std::string data;
  ASSERT_TRUE(Os().ReadFile(tmp / name, data).ok());
  EXPECT_EQ(data, "unicode");
  std::string real;
  ASSERT_TRUE(Os().RealPath(tmp / name, real).ok());
  // The resolved path ends in the same UTF-8 bytes that were given.
  EXPECT_EQ(real.substr(real.size() - name.size()), name);
}

TEST(Win32OsLock, ASecondHolderWaitsForTheFirst) {
  TempFolder tmp;
  intptr_t first = -1;
  intptr_t second = -1;
  // Handles start at -1 and are filled in only when the lock is taken.
  ASSERT_TRUE(Os().TryLockFile(tmp / "lock", first).ok());
  // While the first holder keeps the lock, a second try fails at once with EWOULDBLOCK; after the
  // unlock it succeeds.
  EXPECT_EQ(Os().TryLockFile(tmp / "lock", second).code, EWOULDBLOCK);
  Os().UnlockFile(first);
  ASSERT_TRUE(Os().TryLockFile(tmp / "lock", second).ok());
  Os().UnlockFile(second);
}

TEST(Win32OsEnvironment, FoldersClockProcessesAndSpace) {
  const std::string temp = Os().TempFolder();
  ASSERT_FALSE(temp.empty());
  // The temp folder comes back without a trailing backslash.
  EXPECT_NE(temp.back(), '\\');
  EXPECT_TRUE(fs::is_directory(temp));
  EXPECT_EQ(fs::path(Os().CurrentDir()), fs::current_path());
  EXPECT_GT(Os().NowUtcNs(), 1'600'000'000'000'000'000);

  EXPECT_EQ(Os().ProcessId(), static_cast<uint32_t>(GetCurrentProcessId()));
  EXPECT_TRUE(Os().ProcessRunning(Os().ProcessId()));
  // A process that has ended: a child started and waited for.
  STARTUPINFOW startup{};
  // CreateProcessW needs cb set to the structure size.
  startup.cb = sizeof startup;
  PROCESS_INFORMATION child{};
  // CreateProcessW may write into its command-line buffer, so the line is passed from a writable
  // wstring and not from a literal.
  std::wstring line = L"cmd.exe /c exit 0";
  ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
                             nullptr, nullptr, &startup, &child));
  WaitForSingleObject(child.hProcess, INFINITE);
  CloseHandle(child.hThread);
  CloseHandle(child.hProcess);  // the id is free from here on
  EXPECT_FALSE(Os().ProcessRunning(child.dwProcessId));

  TempFolder tmp;
  const std::string file = tmp.Write("f.txt", "x");
  // FreeSpace accepts a folder or a file path.
  for (const std::string& path : {tmp.path(), file}) {
    int64_t bytes = 0;
    ASSERT_TRUE(Os().FreeSpace(path, bytes).ok()) << path;
    EXPECT_GT(bytes, 0) << path;
  }
  int64_t bytes = 0;
  // A missing path fails with ENOENT.
  EXPECT_EQ(Os().FreeSpace(tmp / "missing", bytes).code, ENOENT);
}
