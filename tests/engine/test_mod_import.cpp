// Adding a mod from an archive or a folder: every format, the choice of the mod's folder,
// hostile archives, the limits against archive bombs, refusals, progress and cancel, disk
// errors and kills. The archives are made here, with libarchive's writer.
#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>
#include <locale.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "engine/log_ops.h"
#include "engine/mod_import.h"
#include "engine/mods_handler.h"
#include "engine/operation_scope.h"
#include "fixtures/faulty_os.h"
#include "fixtures/forwarding_os.h"
#include "mod_fixture.h"
#include "support/errors.h"
#include "support/progress.h"
#include "support/utf8.h"

namespace fs = std::filesystem;

namespace {

using Strings = std::vector<std::string>;

// Nanoseconds per second, to compare ModTimeNs results with times given in seconds.
constexpr int64_t Second = 1'000'000'000;
// Every entry is stamped with this time, and ImportFormats expects it back as the unpacked file's
// modification time.
constexpr int64_t EntryTime = 1'600'000'000;  // seconds: what the archives stamp

// One archive member as WriteArchive writes it.
struct Entry {
  std::string path;
  std::string content{};
  char type = 'f';       // f file, d folder, l link, h hard link, p FIFO
  std::string target{};  // of a link or hard link
  // Lets a large entry be written in 1 MiB blocks instead of being held in memory; the bomb test
  // writes 200 MiB this way.
  int64_t zeros = 0;     // > 0: the content is this many zero bytes
};

Entry Folder(std::string path) { return {path, "", 'd', "", 0}; }
Entry Link(std::string path, std::string target) { return {path, "", 'l', target, 0}; }
Entry HardLink(std::string path, std::string target) { return {path, "", 'h', target, 0}; }
Entry Fifo(std::string path) { return {path, "", 'p', "", 0}; }
Entry Zeros(std::string path, int64_t size) { return {path, "", 'f', "", size}; }

// Writes an archive of entries. format and filter are libarchive's names ("zip", "7zip",
// "gnutar", "pax"; "none", "gzip", "bzip2", "xz", "zstd").
void WriteArchive(const std::string& file, const std::string& format, const std::string& filter,
                  const std::vector<Entry>& entries, const char* passphrase = nullptr) {
  // Names are written as UTF-8 only in a UTF-8 locale; the test's own is "C".
  const locale_t utf8Locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  // A failed ASSERT returns from this void function, so no archive is written when the locale
  // cannot be made.
  ASSERT_NE(utf8Locale, static_cast<locale_t>(nullptr));
  // Only this thread's locale changes. previous is put back at the end, so later tests run in the
  // "C" locale again.
  const locale_t previous = uselocale(utf8Locale);
  struct archive* a = archive_write_new();
  // Results at ARCHIVE_WARN or better pass. Anything worse marks the test failed, but writing goes
  // on.
  const auto check = [&](int rc, const std::string& what) {
    if (rc < ARCHIVE_WARN) ADD_FAILURE() << what << ": " << archive_error_string(a);
  };
  check(archive_write_set_format_by_name(a, format.c_str()), "format " + format);
  // For "none" no filter is added, so the format's output is written as it is.
  if (filter != "none") check(archive_write_add_filter_by_name(a, filter.c_str()), filter);
  if (passphrase != nullptr) {
    // The passphrase is only used when the caller gives one, as EncryptedArchiveIsRefused does.
    check(archive_write_set_options(a, "zip:encryption=zipcrypt"), "encryption");
    check(archive_write_set_passphrase(a, passphrase), "passphrase");
  }
  check(archive_write_open_filename(a, file.c_str()), "open " + file);
  for (const Entry& e : entries) {
    struct archive_entry* entry = archive_entry_new();
    bool utf8 = true;
    // DecodeUtf8 returns the byte length of the code point at i, or 0 for an invalid sequence. A 0
    // ends the loop with utf8 false; for "data/\xE9t\xE9.txt" that happens at the first \xE9.
    for (size_t i = 0; i < e.path.size() && utf8;) {
      char32_t cp = 0;
      const size_t length = DecodeUtf8(e.path, i, cp);
      utf8 = length > 0;
      i += length;
    }
    // A name in another character set goes in as its bytes, as old archivers wrote them.
    if (utf8) {
      archive_entry_set_pathname_utf8(entry, e.path.c_str());
    } else {
      // The bytes go in unconverted, as a raw path.
      archive_entry_copy_pathname(entry, e.path.c_str());
    }
    // Zero nanoseconds, so times compare exactly with EntryTime * Second.
    archive_entry_set_mtime(entry, EntryTime, 0);
    // A Zeros entry's size is its count of zero bytes, since its content string is empty.
    const int64_t size = e.zeros > 0 ? e.zeros : static_cast<int64_t>(e.content.size());
    switch (e.type) {
      case 'd':
        archive_entry_set_filetype(entry, AE_IFDIR);
        archive_entry_set_perm(entry, 0755);
        break;
      case 'l':
        archive_entry_set_filetype(entry, AE_IFLNK);
        archive_entry_set_perm(entry, 0777);
        archive_entry_set_symlink_utf8(entry, e.target.c_str());
        break;
      case 'h':
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_perm(entry, 0644);
        // A hard link is written as a regular-file header that carries the target's name, with no
        // data after it.
        archive_entry_set_hardlink_utf8(entry, e.target.c_str());
        break;
      case 'p':
        archive_entry_set_filetype(entry, AE_IFIFO);
        archive_entry_set_perm(entry, 0644);
        break;
      default:
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_perm(entry, 0644);
        // Only plain files get a size, and only they have data written after the header below.
        archive_entry_set_size(entry, size);
        break;
    }
    check(archive_write_header(a, entry), "header " + e.path);
    if (e.type == 'f') {
      if (e.zeros > 0) {
        // One block of zeros is reused, so 200 MiB takes 200 writes and no extra memory.
        const std::string block(1 << 20, '\0');
        for (int64_t left = e.zeros; left > 0;) {
          // The last write is cut to what is left. 4 << 20 bytes go in four full blocks, and a 1.5
          // MiB entry would take one full block and one of 512 KiB.
          const size_t n = static_cast<size_t>(std::min<int64_t>(left, block.size()));
          archive_write_data(a, block.data(), n);
          left -= static_cast<int64_t>(n);
        }
      } else if (!e.content.empty()) {
        archive_write_data(a, e.content.data(), e.content.size());
      }
    }
    archive_entry_free(entry);
  }
  // Closing finishes the archive on disk; only after that is the handle freed.
  check(archive_write_close(a), "close " + file);
  archive_write_free(a);
  uselocale(previous);
  freelocale(utf8Locale);
}

// Bytes that do not compress, so that reading an archive of them takes its time.
std::string Noise(size_t size, unsigned seed) {
  // A fixed seed gives the same bytes on every call, so tests rebuild an expected content by
  // calling Noise again with the same arguments.
  std::mt19937 random(seed);
  std::string text(size, '\0');
  for (char& c : text) c = static_cast<char>(random());
  return text;
}

// Collects every progress report and asks to cancel once enough have arrived.
class Recorder : public Progress {
 public:
  void Report(const std::string& what, int64_t done, int64_t total) override {
    reports.push_back({what, done, total});
  }
  bool CancelRequested() override {
    // With cancelAfter at 4, the first four reports go through and every check after the fourth
    // asks to cancel. A negative value never asks.
    return cancelAfter >= 0 && static_cast<int>(reports.size()) >= cancelAfter;
  }
  struct Line {
    std::string what;
    int64_t done;
    int64_t total;
  };
  std::vector<Line> reports;
  int cancelAfter = -1;  // reports after which the user presses Cancel; < 0: never
};

// A disk with little room left.
class SmallDisk : public ForwardingOs {
 public:
  // Every free-space query reports 1000 bytes, which the import's message shows as 0.0 MB.
  OsError FreeSpace(const std::string&, int64_t& bytes) override {
    bytes = 1000;
    return {};
  }
};

class ModImportTest : public ModFixture {
 protected:
  // data/ and bin/ at the game folder's top are what the layout tests take as the game's own
  // folders. The mod Existing is present before every test.
  void SetUp() override {
    AddGameFile("data/config.ini", "game config");
    AddGameFile("bin/game.bin", "game binary");
    AddModFile("Existing", "data/e.txt", "existing mod");
    ASSERT_EQ(InitHandler(), 1);
  }

  std::string Archive(const std::string& name, const std::string& format, const std::string& filter,
                      const std::vector<Entry>& entries) {
    // Archives are made in downloads/, outside the game folder, so AllBut sees them as files that
    // must stay unchanged.
    const std::string file = tmp / ("downloads/" + name);
    fs::create_directories(tmp / "downloads");
    WriteArchive(file, format, filter, entries);
    return file;
  }

  // "path=content" of every file of a mod (a long content by its size and hash), and
  // "path/" of every folder.
  Strings ModTree(const std::string& mod) const {
    // Tree lists files and folders, and only the folders (names ending in "/") are kept here. The
    // files come from Snapshot as "path=content".
    Strings tree = tmp.Tree("game/MODS/" + mod);
    std::erase_if(tree, [](const std::string& e) { return e.back() != '/'; });
    for (const std::string& file : tmp.Snapshot("game/MODS/" + mod)) {
      const size_t eq = file.find('=');
      tree.push_back(file.substr(0, eq + 1) + Shown(file.substr(eq + 1)));
    }
    std::sort(tree.begin(), tree.end());
    return tree;
  }

  static std::string Shown(const std::string& content) {
    // Contents over 64 bytes are shown by size and hash, so 300000 noise bytes become "#300000:"
    // followed by the hash. Failures stay readable, and equal contents still compare equal.
    if (content.size() <= 64) return content;
    return "#" + std::to_string(content.size()) + ":" +
           std::to_string(std::hash<std::string>()(content));
  }

  // Everything in the temporary folder but the folder of mod: what adding it may not
  // touch.
  Strings AllBut(const std::string& mod) const {
    // Snapshot gives files with their contents and Tree gives names including folders. Together
    // they catch a new empty folder as well as a changed file.
    Strings all = tmp.Snapshot();
    const Strings tree = tmp.Tree();
    all.insert(all.end(), tree.begin(), tree.end());
    const std::string prefix = "game/MODS/" + mod + "/";
    std::erase_if(all, [&](const std::string& e) {
      // Drops the mod folder and everything under it. A name no mod has, such as "none", leaves
      // the whole temporary folder.
      return e.rfind(prefix, 0) == 0 || e == "game/MODS/" + mod + "/";
    });
    std::sort(all.begin(), all.end());
    return all;
  }

  Strings TempFolders() const {
    Strings found;
    for (const auto& entry : fs::directory_iterator(tmp / "game/MODS")) {
      const std::string name = entry.path().filename().string();
      // An import's temporary folders carry this prefix, and none may be left after any import,
      // whether it failed or not.
      if (name.rfind(".korvane-import-", 0) == 0) found.push_back(name);
    }
    return found;
  }

  bool LogContains(const std::string& part) const {
    return std::any_of(log.begin(), log.end(), [&](const std::string& line) {
      return line.find(part) != std::string::npos;
    });
  }

  std::string LastError() const {
    // Walks from the newest ask backwards, so the latest error shown is returned, or "" when there
    // was none.
    for (auto it = prompts.asked.rbegin(); it != prompts.asked.rend(); ++it) {
      if (it->rfind("error: ", 0) == 0) return *it;
    }
    return std::string();
  }
};

// --- formats and layouts ---------------------------------------------------------------

struct Format {
  const char* name;
  const char* format;
  const char* filter;
  const char* file;
};

class ImportFormats : public ModImportTest, public ::testing::WithParamInterface<Format> {};

// The archive's one top folder, Pack, is stripped, so its contents become the mod. The log counts
// four files, the empty one included.
TEST_P(ImportFormats, UnpacksEveryFileWithItsTimeAndNoFolderBeside) {
  const Format& f = GetParam();
  const std::string archive = Archive(f.file, f.format, f.filter,
                                      {Folder("Pack/"),
                                       Folder("Pack/data/"),
                                       {"Pack/data/textures/rock.dds", "rock"},
                                       {"Pack/data/F\xC3\xA9"
                                        "e.txt",
                                        "accented"},
                                       {"Pack/data/empty.txt", ""},
                                       {"Pack/data/big.bin", Noise(300'000, 1)},
                                       Folder("Pack/data/sounds/")});
  // Taken after the archive is made, so the archive itself is among what must stay unchanged.
  const Strings before = AllBut("Pack");

  const ImportResult result = ImportMod(handler, archive);
  ASSERT_EQ(result.status, ImportStatus::Added) << LastError();
  EXPECT_EQ(result.name, "Pack");
  EXPECT_EQ(ModTree("Pack"),
            (Strings{"data/",
                     "data/F\xC3\xA9"
                     "e.txt=accented",
                     "data/big.bin=" + Shown(Noise(300'000, 1)), "data/empty.txt=", "data/sounds/",
                     "data/textures/", "data/textures/rock.dds=rock"}));
  // The entry's time is carried onto the unpacked file.
  EXPECT_EQ(tmp.ModTimeNs("game/MODS/Pack/data/textures/rock.dds"), EntryTime * Second);
  EXPECT_EQ(AllBut("Pack"), before);
  EXPECT_GE(handler.FindMod("Pack"), 0);
  EXPECT_TRUE(LogHas("Mod added: Pack (4 files)"));
}

// Each case feeds the same import an archive of another format or compression. The tars are pax,
// but the gzip case uses gnutar.
INSTANTIATE_TEST_SUITE_P(Archives, ImportFormats,
                         ::testing::Values(Format{"zip", "zip", "none", "Pack.zip"},
                                           Format{"sevenzip", "7zip", "none", "Pack.7z"},
                                           Format{"tar", "pax", "none", "Pack.tar"},
                                           Format{"tar_gz", "gnutar", "gzip", "Pack.tar.gz"},
                                           Format{"tar_bz2", "pax", "bzip2", "Pack.tar.bz2"},
                                           Format{"tar_xz", "pax", "xz", "Pack.tar.xz"},
                                           Format{"tar_zst", "pax", "zstd", "Pack.tar.zst"}),
                         [](const ::testing::TestParamInfo<Format>& p) {
                           return std::string(p.param.name);
                         });

TEST_F(ModImportTest, TheModsFolderIsWhereTheGameExpectsItsFiles) {
  // The game folder has data/ and bin/ at its top.
  struct Case {
    const char* what;
    std::vector<Entry> entries;
    Strings tree;
    Strings logged;  // parts of log lines
  };
  // A lone top folder is stripped. A top that holds a game folder, in any letter case, is the mod
  // as it stands. Single folders are descended until a game folder appears, and files beside them
  // are left out. A mods folder holding one mod gives that mod. __MACOSX is dropped. With no sign,
  // the top is taken and a line says so.
  const std::vector<Case> cases = {
      {"one folder and nothing else is the mod",
       {{"Pack/readme.txt", "r"}, {"Pack/textures/a.dds", "a"}},
       {"readme.txt=r", "textures/", "textures/a.dds=a"},
       {"(it holds this one folder and nothing else)"}},
      {"the game's folders at the top",
       {{"data/x.txt", "x"}, {"readme.txt", "r"}},
       {"data/", "data/x.txt=x", "readme.txt=r"},
       {": its top (its folder data is one of the game folder's)"}},
      {"a top folder named as a game folder is not taken apart",
       {{"Data/x.txt", "x"}},
       {"Data/", "Data/x.txt=x"},
       {"(its folder Data is one of the game folder's)"}},
      {"the game's folders below single folders; files beside them left out",
       {{"notes.txt", "n"}, {"Pack/v2/BIN/tool.bin", "t"}, {"Pack/v2/info.txt", "i"}},
       {"BIN/", "BIN/tool.bin=t", "info.txt=i"},
       {"Left out, outside the mod's folder: notes.txt"}},
      {"the one mod in a MODS folder, any letter case",
       {{"Install.txt", "i"}, {"mods/Cool Mod/data/x.txt", "x"}, {"mods/read.me", "m"}},
       {"data/", "data/x.txt=x"},
       {"(the one mod in its mods folder)", "Left out, outside the mod's folder: Install.txt",
        "Left out, outside the mod's folder: mods/read.me"}},
      {"the resource forks a Mac adds are no part of the mod",
       {{"Pack/data/x.txt", "x"}, {"__MACOSX/Pack/data/._x.txt", "fork"}},
       {"data/", "data/x.txt=x"},
       {"Skipped, macOS resource data: __MACOSX"}},
      {"no sign: the top is the mod, and the log says so",
       {{"a.txt", "a"}, {"b/c.txt", "c"}, {"d/e.txt", "e"}},
       {"a.txt=a", "b/", "b/c.txt=c", "d/", "d/e.txt=e"},
       {"Cannot tell where the files of "}},
  };
  // Each case adds a new mod name, so no case hits a name an earlier case took.
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = "Layout" + std::to_string(++n);
    const std::string archive = Archive(name + ".zip", "zip", "none", c.entries);
    ASSERT_EQ(ImportMod(handler, archive).status, ImportStatus::Added) << LastError();
    EXPECT_EQ(ModTree(name), c.tree);
    for (const std::string& part : c.logged) EXPECT_TRUE(LogContains(part)) << part;
    // No temporary folder may be left after a successful add.
    EXPECT_EQ(TempFolders(), Strings{});
    log.clear();
  }
}

TEST_F(ModImportTest, AGameWithAModsFolderOfItsOwnKeepsItAndOursIsKnownByItsName) {
  // Korvane's mods folder is "Korvane Mods" here; the game's "Mods" is the game's.
  tmp.Write("game2/JSGME.INI", "[MODS FOLDER]\r\nName=Korvane Mods\r\n");
  tmp.MakeDir("game2/Korvane Mods");
  tmp.MakeDir("game2/Mods");
  tmp.MakeDir("game2/data");
  TModsHandler other;
  // This handler starts with no mods and Init returns 0; the fixture's handler, holding Existing,
  // returned 1.
  ASSERT_EQ(other.Init(tmp / "game2/", ""), 0);
  // Sends the new handler's log lines to the fixture's log, as with the main handler.
  LogProc = [this](const std::string& line) { log.push_back(line); };

  const std::string own = Archive("Own.zip", "zip", "none", {{"Mods/Cool/cool.pak", "c"}});
  ASSERT_EQ(ImportMod(other, own).status, ImportStatus::Added) << LastError();
  // "Mods" at the archive's top is the game's folder, so it is kept inside the mod rather than
  // taken for a folder of mods.
  EXPECT_EQ(tmp.Read("game2/Korvane Mods/Own/Mods/Cool/cool.pak"), "c");

  const std::string ours =
      Archive("Ours.zip", "zip", "none", {{"korvane mods/One/data/x.txt", "x"}});
  ASSERT_EQ(ImportMod(other, ours).status, ImportStatus::Added) << LastError();
  // A top folder named like the configured mods folder, in other letter case, is taken apart. Its
  // one mod's contents become the mod, and the mod keeps the archive's name, Ours.
  EXPECT_EQ(tmp.Read("game2/Korvane Mods/Ours/data/x.txt"), "x");
}

// --- hostile archives --------------------------------------------------------------------

TEST_F(ModImportTest, HostileEntriesAreSkippedAndNothingIsWrittenOutsideTheMod) {
  // An escaping file would land here or higher up, in tmp or in game, and the checks after each
  // case look in those places.
  const std::string outside = tmp / "outside";
  fs::create_directories(outside);
  struct Case {
    const char* what;
    const char* format;
    std::vector<Entry> entries;  // besides data/good.txt, which every case holds
    Strings tree;                // besides data/ and data/good.txt
    Strings logged;
  };
  // The link case skips the link, so data/out is made as a real folder and through.txt lands
  // inside the mod. In a tar, "data\\win.txt" is split at the backslash. Latin-1 bytes show as "?"
  // in the log line. Of names differing only by case the first is kept, and an entry whose folder
  // is an earlier file is refused.
  const std::vector<Case> cases = {
      {"absolute paths",
       "zip",
       {{outside + "/abs.txt", "evil"}, {"C:\\Windows\\evil.dll", "evil"}},
       {},
       {"Skipped, an absolute path: " + outside + "/abs.txt",
        // zip readers take backslashes for delimiters
        "Skipped, an absolute path: C:/Windows/evil.dll"}},
      {"paths that climb out",
       "zip",
       {{"../evil.txt", "evil"}, {"data/../../evil.txt", "evil"}},
       {},
       {"Skipped, a path that climbs out of the mod (\"..\"): ../evil.txt",
        "Skipped, a path that climbs out of the mod (\"..\"): data/../../evil.txt"}},
      {"backslashes as delimiters in a tar",
       "pax",
       {{"\\root.txt", "evil"}, {"data\\..\\..\\evil.txt", "evil"}, {"data\\win.txt", "w"}},
       {"data/win.txt=w"},
       {"Skipped, an absolute path: \\root.txt",
        "Skipped, a path that climbs out of the mod (\"..\"): data\\..\\..\\evil.txt"}},
      {"a link out, then a file through it",
       "pax",
       {Link("data/out", outside), {"data/out/through.txt", "evil"}},
       {"data/out/", "data/out/through.txt=evil"},
       {"Skipped, a link: data/out"}},
      {"hard links and special files",
       "gnutar",
       {HardLink("data/hard", "data/good.txt"), Fifo("data/pipe")},
       {},
       {"Skipped, a hard link: data/hard", "Skipped, not a plain file or folder: data/pipe"}},
      {"names Windows cannot hold",
       "zip",
       {{"data/a<b.txt", "x"},
        {"data/a>b.txt", "x"},
        {"data/a:b.txt", "x"},
        {"data/a\"b.txt", "x"},
        {"data/a|b.txt", "x"},
        {"data/a?b.txt", "x"},
        {"data/a*b.txt", "x"},
        {"data/bell\x07.txt", "x"},
        {"data/dot.", "x"},
        {"data/blank ", "x"},
        {"data/CON", "x"},
        {"data/nul.txt", "x"},
        {"data/Com1.dds", "x"},
        {"LPT9/x.txt", "x"},
        {"data/aux .ini", "x"}},
       {},
       {"Skipped, a name with a character Windows does not allow (< > : \" | ? * \\): data/a<b.txt",
        "Skipped, a name with a character Windows does not allow (< > : \" | ? * \\): data/a|b.txt",
        "Skipped, a name with a control character: data/bell?.txt",
        "Skipped, a name that ends with a dot or a blank: data/dot.",
        "Skipped, a name that ends with a dot or a blank: data/blank ",
        "Skipped, a device name Windows reserves: data/CON",
        "Skipped, a device name Windows reserves: data/nul.txt",
        "Skipped, a device name Windows reserves: data/Com1.dds",
        "Skipped, a device name Windows reserves: LPT9/x.txt",
        "Skipped, a device name Windows reserves: data/aux .ini"}},
      {"a name in Latin-1 in a tar, which records no character set",
       "gnutar",
       {{"data/\xE9t\xE9.txt", "x"}},
       {},
       {"Skipped, a name in an unknown character set: data/?t?.txt"}},
      {"names that differ only in letter case are kept once",
       "zip",
       {{"data/Tex.dds", "first"},
        {"DATA/tex.DDS", "second"},
        {"data/tex.dds/inner.txt", "x"},
        {"Data/GOOD.TXT", "again"}},
       {"data/Tex.dds=first"},
       {"Skipped, the same name as an earlier entry but for letter case (the first is kept): "
        "DATA/tex.DDS",
        "Skipped, the same name as an earlier entry but for letter case (the first is kept): "
        "Data/GOOD.TXT",
        "Skipped, its folder has the name of a file: data/tex.dds/inner.txt"}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = "Hostile" + std::to_string(++n);
    std::vector<Entry> entries = {{"data/good.txt", "good"}};
    entries.insert(entries.end(), c.entries.begin(), c.entries.end());
    // Zip cases get .zip and the rest .tar, since every case here is written with no filter.
    const std::string archive = Archive(name + (std::string(c.format) == "zip" ? ".zip" : ".tar"),
                                        c.format, "none", entries);
    const Strings before = AllBut(name);

    ASSERT_EQ(ImportMod(handler, archive).status, ImportStatus::Added) << LastError();
    Strings tree = {"data/", "data/good.txt=good"};
    tree.insert(tree.end(), c.tree.begin(), c.tree.end());
    std::sort(tree.begin(), tree.end());
    EXPECT_EQ(ModTree(name), tree);
    for (const std::string& line : c.logged) EXPECT_TRUE(LogHas(line)) << line;
    EXPECT_EQ(AllBut(name), before);
    EXPECT_EQ(TempFolders(), Strings{});
    // Where the climbing entries would land if they were written.
    EXPECT_FALSE(fs::exists(tmp / "evil.txt"));
    EXPECT_FALSE(fs::exists(tmp / "game/evil.txt"));
    log.clear();
  }
  // Nothing was written through the absolute path or through the link.
  EXPECT_TRUE(fs::is_empty(outside));
}

TEST_F(ModImportTest, EncryptedArchiveIsRefused) {
  const std::string file = tmp / "secret.zip";
  WriteArchive(file, "zip", "none", {{"data/x.txt", "secret"}}, "password");
  const Strings before = AllBut("secret");

  // Refused with an error naming the encryption, and nothing is left behind.
  EXPECT_EQ(ImportMod(handler, file).status, ImportStatus::Refused);
  EXPECT_NE(LastError().find("it is encrypted, and Korvane does not unpack password-protected"),
            std::string::npos)
      << LastError();
  EXPECT_EQ(AllBut("secret"), before);
  EXPECT_FALSE(tmp.Exists("game/MODS/secret"));
  EXPECT_EQ(TempFolders(), Strings{});
}

TEST_F(ModImportTest, NothingLargerThanTheFreeSpaceIsUnpacked) {
  const std::string archive =
      Archive("Big.zip", "zip", "none",
              {{"data/a.txt", std::string(600, 'a')}, {"data/b.txt", std::string(600, 'b')}});
  // The folder's one file of 1200 bytes exceeds the 1000 bytes SmallDisk reports, as do the
  // archive's two 600-byte entries together.
  tmp.Write("downloads/Folder/data/a.txt", std::string(1200, 'a'));
  SmallDisk disk;
  // File-system calls go through disk until scope ends.
  ScopedOs scope(disk);
  for (const std::string& source : {archive, tmp / "downloads/Folder"}) {
    SCOPED_TRACE(source);
    EXPECT_EQ(ImportMod(handler, source).status, ImportStatus::Refused);
    EXPECT_NE(LastError().find("to more than the 0.0 MB free on the disk of the mods folder"),
              std::string::npos)
        << LastError();
    EXPECT_FALSE(tmp.Exists("game/MODS/Big"));
    EXPECT_FALSE(tmp.Exists("game/MODS/Folder"));
    EXPECT_EQ(TempFolders(), Strings{});
  }
}

TEST_F(ModImportTest, AnEntryPackedTooTightlyIsRefusedAsABomb) {
  // 200 MiB of zeros in bzip2 take a few hundred bytes; a small file as tightly packed is
  // below the bar and goes in.
  const std::string bomb =
      Archive("Bomb.tar.bz2", "pax", "bzip2",
              {Zeros("data/small.bin", 4 << 20), Zeros("data/zeros.bin", 200 << 20)});
  const Strings before = AllBut("Bomb");
  // The whole archive is refused for one entry, so small.bin is not added either.
  EXPECT_EQ(ImportMod(handler, bomb).status, ImportStatus::Refused);
  EXPECT_NE(LastError().find("its entry \"data/zeros.bin\" unpacks to more than 1000 times its "
                             "packed size, as archive bombs do"),
            std::string::npos)
      << LastError();
  EXPECT_EQ(AllBut("Bomb"), before);
  EXPECT_EQ(TempFolders(), Strings{});

  const std::string small =
      Archive("Small.tar.bz2", "pax", "bzip2", {Zeros("data/small.bin", 4 << 20)});
  ASSERT_EQ(ImportMod(handler, small).status, ImportStatus::Added) << LastError();
  // 4u << 20 is 4194304 bytes, the small file whole.
  EXPECT_EQ(fs::file_size(tmp / "game/MODS/Small/data/small.bin"), 4u << 20);
}

// --- names and sources ---------------------------------------------------------------------

TEST_F(ModImportTest, NamesAndSourcesThatCannotBeAdded) {
  const std::string archive = Archive("Pack.zip", "zip", "none", {{"data/x.txt", "x"}});
  tmp.Write("downloads/notes.txt", "not an archive");
  tmp.Write("downloads/empty.zip", "");
  // No mod is named "none", so this snapshot covers the whole temporary folder, which every case
  // must leave unchanged.
  const Strings before = AllBut("none");
  struct Case {
    std::string source;
    std::string name;
    ImportStatus status;
    std::string message;  // a part of it
  };
  // A name is taken regardless of letter case. A reserved device name, a leading dot and a
  // trailing dot are refused. A missing, non-archive or empty source is a bad source, and the game
  // folder is refused because the mods folder lies inside it.
  const std::vector<Case> cases = {
      {archive, "Existing", ImportStatus::NameTaken,
       "Existing\" already exists. Nothing was added."},
      {archive, "EXISTING", ImportStatus::NameTaken, "already exists"},
      {archive, "bad|name", ImportStatus::BadName, "not a valid folder name"},
      {archive, "CON", ImportStatus::BadName, "not a valid folder name"},
      {archive, ".hidden", ImportStatus::BadName, "not a valid folder name"},
      {archive, "trailing.", ImportStatus::BadName, "not a valid folder name"},
      {tmp / "downloads/missing.zip", "", ImportStatus::BadSource, "No such file or directory"},
      {tmp / "downloads/notes.txt", "", ImportStatus::BadSource,
       "is not an archive Korvane reads (zip, 7z, rar or tar)"},
      {tmp / "downloads/empty.zip", "", ImportStatus::BadSource, "is not an archive Korvane reads"},
      {gameDir, "Game", ImportStatus::Refused, "it holds the mods folder itself"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source + " as " + c.name);
    // Cleared so that LastError reads only this case's error.
    prompts.asked.clear();
    EXPECT_EQ(ImportMod(handler, c.source, c.name).status, c.status);
    EXPECT_NE(LastError().find(c.message), std::string::npos) << LastError();
    EXPECT_EQ(AllBut("none"), before);
  }
  // The mod holding the taken name is left as it was.
  EXPECT_EQ(ModText("Existing", "data/e.txt"), "existing mod");
}

TEST_F(ModImportTest, DefaultNames) {
  tmp.MakeDir("downloads/Pack.v1");
  // Compound archive endings such as .tar.gz are stripped in any letter case, while other dots
  // stay. A folder keeps its whole name, trailing delimiter or not, and the blank left before
  // ".rar" is dropped.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"downloads/Foo.zip", "Foo"},
      {"downloads/Foo.tar.gz", "Foo"},
      {"downloads/Foo.TAR.XZ", "Foo"},
      {"downloads/My.Mod.v2.7z", "My.Mod.v2"},
      {"downloads/Pack.v1", "Pack.v1"},
      {"downloads/Pack.v1/", "Pack.v1"},
      {"downloads/Trailing .rar", "Trailing"},
      {"downloads/plain", "plain"},
  };
  for (const auto& [source, name] : cases) EXPECT_EQ(DefaultModName(tmp / source), name) << source;
}

TEST_F(ModImportTest, AFolderIsCopiedAsAnArchiveWouldBeUnpacked) {
  tmp.Write("downloads/Pack/notes.txt", "n");
  // This file keeps its time in the mod as well.
  tmp.Write("downloads/Pack/v1/data/a.txt", "a", 1'500'000'000 * Second);
  tmp.Write("downloads/Pack/v1/data/Bad:name.txt", "b");
  // A link to a folder outside; it is skipped and named in the log by its full source path.
  fs::create_symlink("/etc", tmp / "downloads/Pack/v1/data/etc");
  const Strings source = tmp.Snapshot("downloads");

  const ImportResult result = ImportMod(handler, tmp / "downloads/Pack");
  ASSERT_EQ(result.status, ImportStatus::Added) << LastError();
  EXPECT_EQ(result.name, "Pack");
  // notes.txt beside v1 is left out and v1 is descended to data. Bad:name.txt and the link are
  // skipped, so only a.txt arrives.
  EXPECT_EQ(ModTree("Pack"), (Strings{"data/", "data/a.txt=a"}));
  EXPECT_EQ(tmp.ModTimeNs("game/MODS/Pack/data/a.txt"), 1'500'000'000 * Second);
  EXPECT_TRUE(LogHas("Skipped, a link: " + tmp / "downloads/Pack/v1/data/etc"));
  EXPECT_TRUE(LogContains("Skipped, a name with a character Windows does not allow"));
  EXPECT_TRUE(LogHas("Left out, outside the mod's folder: notes.txt"));
  // Copying leaves the source folder exactly as it was.
  EXPECT_EQ(tmp.Snapshot("downloads"), source);
  EXPECT_EQ(TempFolders(), Strings{});
}

// --- progress, cancel, errors and kills -------------------------------------------------------

TEST_F(ModImportTest, ProgressCountsArchiveBytesAndCancelLeavesNothing) {
  std::vector<Entry> entries;
  // Six 400000-byte noise entries keep the archive large enough for several progress reports.
  for (int i = 0; i < 6; ++i) {
    entries.push_back(
        {"data/f" + std::to_string(i) + ".bin", Noise(400'000, static_cast<unsigned>(i))});
  }
  const std::string archive = Archive("Noisy.zip", "zip", "none", entries);
  // Every report's total must equal this, because progress counts the archive's bytes as they are
  // read.
  const int64_t size = static_cast<int64_t>(fs::file_size(archive));
  const Strings before = AllBut("Noisy");
  {
    Recorder progress;
    ScopedProgress scope(progress);
    // Cancel is asked for after the fourth report; ImportMod then throws ECancelled instead of
    // returning a status.
    progress.cancelAfter = 4;
    EXPECT_THROW(ImportMod(handler, archive), ECancelled);
    EXPECT_EQ(AllBut("Noisy"), before);
    EXPECT_EQ(TempFolders(), Strings{});
    EXPECT_TRUE(LogHas("Cancelled: nothing was added"));
  }
  Recorder progress;
  ScopedProgress scope(progress);
  ASSERT_EQ(ImportMod(handler, archive).status, ImportStatus::Added) << LastError();
  // Every report has the same text and total, done never goes back, and the last report reaches
  // the archive's size.
  ASSERT_GE(progress.reports.size(), 7u);
  int64_t last = -1;
  for (const Recorder::Line& line : progress.reports) {
    EXPECT_EQ(line.what, "Adding Noisy");
    EXPECT_EQ(line.total, size);
    EXPECT_GE(line.done, last);
    last = line.done;
  }
  EXPECT_EQ(last, size);
}

TEST_F(ModImportTest, ADiskErrorAtAnyCallLeavesNoHalfModAndNamesItsCause) {
  const std::string archive = Archive("Pack.zip", "zip", "none",
                                      {{"Pack/data/a.txt", "a"},
                                       {"Pack/data/sub/b.txt", Noise(300'000, 7)},
                                       {"Pack/readme.txt", "r"}});
  // The tree expected when a run succeeds despite a fault.
  const Strings tree = {"data/", "data/a.txt=a", "data/sub/",
                        "data/sub/b.txt=" + Shown(Noise(300'000, 7)), "readme.txt=r"};
  // The message must contain this text, so that it names the cause.
  const std::string reason = std::strerror(EIO);
  int failed = 0;
  // For n = 1, 2, … the n-th file-system call of the run fails with EIO. Once n passes the number
  // of calls made, the run is clean and the loop ends.
  for (int n = 1;; ++n) {
    SCOPED_TRACE("disk error at call " + std::to_string(n));
    prompts.asked.clear();
    log.clear();
    FaultyOs os;
    std::string error;
    ImportStatus status = ImportStatus::Refused;
    {
      ScopedOs scope(os);
      os.FailNthCall(n, EIO, FaultyOs::Count::All);
      // A failure comes back either as a status with an error prompt or as a thrown EFileError,
      // and either way it is recorded.
      try {
        status = ImportMod(handler, archive).status;
      } catch (const EFileError& e) {
        error = e.what();
      }
    }
    if (os.failures() == 0) {
      ASSERT_EQ(status, ImportStatus::Added);
      break;
    }
    // A fault the import absorbs must still yield a whole mod.
    if (status == ImportStatus::Added && error.empty()) {
      EXPECT_EQ(ModTree("Pack"), tree);
    } else {
      ++failed;
      const std::string message = error.empty() ? LastError() : error;
      EXPECT_NE(message.find(reason), std::string::npos) << message;
      // Otherwise no part of the mod may be left.
      EXPECT_FALSE(tmp.Exists("game/MODS/Pack"));
    }
    EXPECT_EQ(TempFolders(), Strings{});
    // Clears a successful run's mod so that the next n starts from the same state.
    fs::remove_all(tmp / "game/MODS/Pack");
    // Stops if no run completes within 500 calls.
    ASSERT_LT(n, 500) << "the import never ran without a fault";
  }
  // More than ten fault positions must have made the import fail.
  EXPECT_GT(failed, 10);
}

TEST_F(ModImportTest, AKillAtAnyChangeLeavesNoHalfModAndTheNextRunRemovesTheRest) {
  const std::string archive =
      Archive("Pack.7z", "7zip", "none",
              {{"Pack/data/a.txt", "a"}, {"Pack/data/sub/b.txt", "b"}, {"Pack/readme.txt", "r"}});
  const Strings tree = {"data/", "data/a.txt=a", "data/sub/", "data/sub/b.txt=b", "readme.txt=r"};
  const Strings before = AllBut("Pack");
  for (int n = 1;; ++n) {
    SCOPED_TRACE("killed at change " + std::to_string(n));
    // Flushing before fork keeps buffered output from being written by both processes.
    fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child ends at its n-th change with code 77, or with 0, 1 or 2 if it finishes first.
    // _Exit skips destructors and exit handlers, as a kill would.
    if (child == 0) {
      // The child's log sink is cleared, since the child's log would only be a copy of the
      // fixture's.
      LogProc = nullptr;
      FaultyOs os;
      ScopedOs scope(os);
      os.ExitAtNthChange(n, 77);
      try {
        std::_Exit(ImportMod(handler, archive).status == ImportStatus::Added ? 0 : 1);
      } catch (...) {
        std::_Exit(2);
      }
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    const int code = WEXITSTATUS(status);
    // A code of 1 or 2 would mean the import failed for a reason other than the exit.
    ASSERT_TRUE(code == 77 || code == 0) << code;

    // The mod is there whole, or not at all.
    if (tmp.Exists("game/MODS/Pack")) {
      EXPECT_EQ(ModTree("Pack"), tree);
    }
    {
      // Opening an operation scope in this process removes what the ended child left.
      OperationScope next(handler);
      ASSERT_TRUE(next.held());
    }
    EXPECT_EQ(TempFolders(), Strings{});
    Strings after = AllBut("Pack");
    // The lock file is not part of what the import may touch, so both its Snapshot form, with "=",
    // and its Tree form are dropped.
    std::erase(after, "game/MODS/korvane.lock=");
    std::erase(after, "game/MODS/korvane.lock");
    EXPECT_EQ(after, before);
    fs::remove_all(tmp / "game/MODS/Pack");
    // Code 0 means the import finished before its n-th change, so every change position has been
    // tried.
    if (code == 0) break;
    ASSERT_LT(n, 200);
  }
}

TEST_F(ModImportTest, LeftoversOfAKilledImportGoOnlyWhenItsProcessIsGone) {
  // The child exits at once, and after waitpid no process has its pid, so a folder named with it
  // belongs to a run that is gone.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) std::_Exit(0);
  ASSERT_EQ(::waitpid(child, nullptr, 0), child);
  // The name joins the prefix, the pid of the process and a number.
  const std::string dead = ".korvane-import-" + std::to_string(child) + "-1";
  const std::string alive = ".korvane-import-1-1";  // init never ends
  tmp.Write("game/MODS/" + dead + "/Pack/data/a.txt", "half");
  tmp.Write("game/MODS/" + alive + "/Pack/data/a.txt", "in progress");
  {
    // Opening a scope is what removes leftovers.
    OperationScope scope(handler);
    ASSERT_TRUE(scope.held());
  }
  EXPECT_FALSE(tmp.Exists("game/MODS/" + dead));
  // The log names the removed folder by its full path.
  EXPECT_TRUE(LogHas("Removed what a killed run left of an import: " + modsDir + dead));
  // The folder named with pid 1 stays, because that process still runs.
  EXPECT_EQ(tmp.Read("game/MODS/" + alive + "/Pack/data/a.txt"), "in progress");
  // Hidden: the scan never takes either for a mod.
  EXPECT_EQ(handler.AllMods.size(), 1u);
}

}  // namespace
