// Adding a mod from an archive or a folder: unpacked or copied into a hidden temporary
// folder in the mods folder, then its mod's folder renamed into place in one step.
#include "engine/mod_import.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/archive_layout.h"
#include "engine/log_ops.h"
#include "engine/mods_handler.h"
#include "engine/name_rules.h"
#include "support/archive_reader.h"
#include "support/errors.h"
#include "support/file_utils.h"
#include "support/os.h"
#include "support/paths.h"
#include "support/progress.h"
#include "support/prompts.h"

namespace {

// A dot name: hidden, so the scan never takes it for a mod.
constexpr std::string_view TempPrefix = ".korvane-import-";
// Size of the read buffer in FromArchive: each ReadData call fills at most this many bytes, and
// each filled chunk is written to the file at once.
constexpr size_t ChunkSize = 1 << 20;
// An entry may unpack to at most this many times the archive bytes read for it. Reads
// come a block at a time, so the check bites once an entry has written MaxRatio blocks.
constexpr int64_t MaxRatio = 1000;

// Ends an import with a message for the user instead of an error.
struct Refusal {
  // The status ImportMod puts into its result when it catches the refusal; the message goes to the
  // user through ErrorBox.
  ImportStatus status;
  std::string message;
};

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// Decimal megabytes with one decimal place: 2,500,000 bytes gives "2.5 MB".
std::string Megabytes(int64_t bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / 1e6);
  return text;
}

// A name from an archive as a log line can show it: control characters would garble the
// terminal or the log file, and bytes of an unknown character set are no text.
std::string Printable(std::string text, bool utf8 = true) {
  // Bytes below 0x20 and 0x7F become '?', so "a\tb" shows as "a?b". Bytes of 0x80 and up are kept
  // for UTF-8 names, so multibyte characters survive, and replaced otherwise.
  for (char& c : text) {
    const unsigned char b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F || (!utf8 && b >= 0x80)) c = '?';
  }
  return text;
}

// One level of dir, which ends with a delimiter. A link to a folder counts as a file, so it is
// never entered. Both lists are sorted, so root choice and left-out lines follow name order rather
// than listing order. An unreadable folder throws EFileError.
FolderListing ListLevel(const std::string& dir) {
  std::vector<FileStat> entries;
  if (const OsError error = Os().ListDir(dir, entries); !error.ok()) {
    throw EFileError(FormatMessage("Cannot open folder \"%s\". %s", dir, error.Message()));
  }
  FolderListing listing;
  for (const FileStat& entry : entries) {
    (entry.isDir() && !entry.isLink() ? listing.folders : listing.files).push_back(entry.name);
  }
  std::sort(listing.folders.begin(), listing.folders.end());
  std::sort(listing.files.begin(), listing.files.end());
  return listing;
}

// Counts files at every depth below dir. Folders are not counted, so a tree of empty folders gives
// 0, which ImportMod refuses.
int64_t CountFiles(const std::string& dir) {
  const FolderListing listing = ListLevel(dir);
  int64_t count = static_cast<int64_t>(listing.files.size());
  for (const std::string& folder : listing.folders) count += CountFiles(dir + folder + PathDelim);
  return count;
}

// The folded names of the game folder's own top folders (the mods folder left out).
std::unordered_set<std::string> GameFolderNames(const TModsHandler& handler) {
  std::unordered_set<std::string> names;
  std::vector<FileStat> entries;
  if (const OsError error = Os().ListDir(handler.ActivePath, entries); !error.ok()) {
    SendLog("Cannot list the game folder " + handler.ActivePath + " (" + error.Message() +
            "): the mod's folder is found without its folder names");
    return names;
  }
  // The mods folder's own name, folded: a SourceRoot of "C:\Game\Mods\" gives "mods". It is left
  // out of the set even though it is a top folder of the game.
  const std::string mods =
      FoldCase(ExtractFileName(ExcludeTrailingPathDelimiter(handler.SourceRoot)));
  for (const FileStat& entry : entries) {
    if (!entry.isDir() || (entry.attribs & FileAttr::Hidden) != 0) continue;
    const std::string folded = FoldCase(entry.name);
    if (folded != mods) names.insert(folded);
  }
  return names;
}

// The lister gets paths relative to top; rel "" lists top itself.
RootChoice ChooseRoot(const std::string& top, const TModsHandler& handler) {
  return ChooseModRoot([&top](const std::string& rel) { return ListLevel(top + rel); },
                       GameFolderNames(handler),
                       FoldCase(ExtractFileName(ExcludeTrailingPathDelimiter(handler.SourceRoot))));
}

// Logs every entry that lies beside the way down to the mod's folder.
void LogLeftOut(const std::string& top, const std::vector<std::string>& path) {
  // Walks down the chosen path one step at a time. At each level, every folder or file except the
  // next step is logged with its path relative to top. An empty path logs nothing: a mod taken
  // from its top leaves nothing out.
  std::string dir = top;
  std::string rel;
  for (const std::string& step : path) {
    const FolderListing level = ListLevel(dir);
    for (const auto* names : {&level.folders, &level.files}) {
      for (const std::string& name : *names) {
        if (name != step) SendLog("Left out, outside the mod's folder: " + rel + name);
      }
    }
    dir += step + PathDelim;
    rel += step + PathDelim;
  }
}

// The name is the prefix, the process id, "-" and a counter. The counter is static, so it keeps
// rising across imports in one process. EEXIST moves on to the next number, for at most 100
// attempts; any other error throws at once.
std::string MakeTempFolder(const std::string& sourceRoot) {
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string path = sourceRoot + std::string(TempPrefix) +
                             std::to_string(Os().ProcessId()) + "-" + std::to_string(++counter);
    OsError error = Os().CreateDir(path);
    if (error.ok()) {
      // Hidden by its dot on this layer; the attribute says so where a dot does not.
      error = Os().SetAttribs(path, FileAttr::Hidden);
      if (error.ok()) return path + PathDelim;
      // The folder just made is removed again, so a failed attribute leaves no unhidden folder
      // behind.
      Os().RemoveDir(path);
      throw EFileError(FormatMessage("Cannot create folder \"%s\". %s", path, error.Message()));
    }
    if (error.code != EEXIST) {
      throw EFileError(FormatMessage("Cannot create folder \"%s\". %s", path, error.Message()));
    }
  }
  throw EFileError("Cannot create a temporary folder in \"" + sourceRoot + "\": too many exist.");
}

// The process that made a temporary import folder of that name.
bool TempFolderOwner(const std::string& name, uint32_t& pid) {
  // A name like the prefix followed by "1234-7" gives pid 1234. The digits must be followed by
  // '-': a name that ends right after the digits, or whose number overflows uint32_t, fails.
  if (name.compare(0, TempPrefix.size(), TempPrefix) != 0) return false;
  const char* first = name.data() + TempPrefix.size();
  const char* last = name.data() + name.size();
  const auto [end, ec] = std::from_chars(first, last, pid);
  return ec == std::errc() && end != first && end != last && *end == '-';
}

void RemoveTempFolder(const std::string& temp) {
  // Once more after a failure: one passing error should not strand the folder.
  for (int attempt = 0; attempt < 2; ++attempt) {
    // A later run's RemoveStaleImports finds a folder left here by its name, once this process no
    // longer runs.
    ShellDelete(temp);
    if (!PathExists(temp)) return;
  }
  SendLog("FAIL Could not remove the temporary folder " + temp +
          "; the first run after this one removes it");
}

// True when folder is the mods folder or holds it: a copy would go into itself.
bool HoldsModsFolder(const std::string& folder, const std::string& sourceRoot) {
  // Both sides are resolved to real paths, so links and other spellings of one folder compare
  // equal. When either cannot be resolved, the answer is false and the import goes on.
  std::string outer;
  std::string mods;
  if (!Os().RealPath(folder, outer).ok() ||
      !Os().RealPath(ExcludeTrailingPathDelimiter(sourceRoot), mods).ok()) {
    return false;
  }
  // The trailing delimiter keeps "C:\Game" from counting as holding "C:\GameMods".
  const std::string prefix = IncludeTrailingPathDelimiter(outer);
  return mods == outer || mods.compare(0, prefix.size(), prefix) == 0;
}

// Fills the temporary folder from one source. FromArchive checks room and writes entry by entry as
// it reads. FromFolder first walks the whole tree, making folders and queueing files, then checks
// room once and copies. Both go through Admit for names and MakeFolders for folders, sharing
// seen_, made_ and written_.
class Importer {
 public:
  Importer(std::string temp, std::string source, std::string what, int64_t freeBytes)
      : temp_(std::move(temp)),
        source_(std::move(source)),
        what_(std::move(what)),
        free_(freeBytes) {}

  void FromArchive(ArchiveReader& reader);
  void FromFolder(const std::string& folder);

 private:
  void WalkFolder(const std::string& dir, const std::string& relDir);
  bool Admit(const std::string& rel, bool isDir, const std::string& shown);
  void MakeFolders(const std::string& rel);
  void CheckRoom(int64_t more) const;

  struct Copy {
    std::string source;
    std::string rel;
    int64_t size;
  };

  std::string temp_;    // ends with a delimiter
  std::string source_;  // the archive or folder, for messages
  std::string what_;    // the progress caption
  // Free bytes on the disk of the mods folder when the import began; CheckRoom compares written_
  // plus the next write against it.
  int64_t free_;
  int64_t written_ = 0;
  std::unordered_map<std::string, bool> seen_;  // folded path -> a folder
  std::unordered_set<std::string> made_;        // folded folders created
  std::vector<Copy> copies_;
  int64_t copyBytes_ = 0;
};

// Free 100 MB, 95 MB written, 10 MB more: 105 MB is over, so the whole import is refused.
void Importer::CheckRoom(int64_t more) const {
  if (written_ + more <= free_) return;
  throw Refusal{ImportStatus::Refused,
                "Cannot add " + Quoted(source_) + ": it unpacks to more than the " +
                    Megabytes(free_) + " free on the disk of the mods folder. Nothing was added."};
}

// Names match without regard to case, as on Windows: of two entries whose paths differ
// only in case, the first is kept; a file may not share its name with a folder.
bool Importer::Admit(const std::string& rel, bool isDir, const std::string& shown) {
  // Each ancestor of rel is looked up first: "a/b/c" checks "a" and "a/b". An ancestor recorded as
  // a file makes the entry unusable.
  const std::string folded = FoldCase(rel);
  for (size_t at = folded.find(PathDelim); at != std::string::npos;
       at = folded.find(PathDelim, at + 1)) {
    const auto it = seen_.find(folded.substr(0, at));
    if (it != seen_.end() && !it->second) {
      SendLog("Skipped, its folder has the name of a file: " + shown);
      return false;
    }
  }
  const auto it = seen_.find(folded);
  if (it != seen_.end()) {
    // A folder met again, for instance listed explicitly after its files made it implicit, is
    // accepted without a line.
    if (isDir && it->second) return true;
    SendLog("Skipped, the same name as an earlier entry but for letter case (the first is kept): " +
            shown);
    return false;
  }
  for (size_t at = folded.find(PathDelim); at != std::string::npos;
       at = folded.find(PathDelim, at + 1)) {
    // emplace never overwrites, so ancestors already recorded keep their kind.
    seen_.emplace(folded.substr(0, at), true);
  }
  seen_.emplace(folded, isDir);
  return true;
}

// Creates each prefix of rel from the top down: "a/b" makes temp_+"a", then temp_+"a/b". made_ is
// keyed by the folded path, so each folder is created once; creating one twice would fail and
// throw.
void Importer::MakeFolders(const std::string& rel) {
  for (size_t at = 0;;) {
    at = rel.find(PathDelim, at);
    const std::string part = rel.substr(0, at);
    if (made_.insert(FoldCase(part)).second) {
      const std::string path = temp_ + part;
      if (const OsError error = Os().CreateDir(path); !error.ok()) {
        throw EFileError(FormatMessage("Cannot create folder \"%s\". %s", path, error.Message()));
      }
    }
    if (at == std::string::npos) return;
    ++at;
  }
}

void Importer::FromArchive(ArchiveReader& reader) {
  std::vector<char> buffer(ChunkSize);
  std::string chunk;
  const int64_t total = reader.Size();
  int64_t done = 0;
  // done only grows, so the bar never moves back even when BytesRead jumps ahead and then is
  // clamped to total.
  const auto report = [&]() {
    // zip and 7z read their table of contents at the end first; the bar never goes back.
    done = std::max(done, std::min(reader.BytesRead(), total));
    ReportProgress(what_, done, total);
  };
  report();

  ArchiveEntry entry;
  bool macSkipped = false;
  for (;;) {
    CheckCancel();
    const ArchiveReader::Step step = reader.Next(entry);
    if (step == ArchiveReader::Step::End) break;
    // One encrypted entry refuses the whole archive; what was already unpacked is removed by
    // ImportMod's catch.
    if (step == ArchiveReader::Step::Encrypted || entry.encrypted) {
      throw Refusal{ImportStatus::Refused,
                    "Cannot add " + Quoted(source_) +
                        ": it is encrypted, and Korvane does not unpack password-protected "
                        "archives. Unpack it with its password and add the folder instead. "
                        "Nothing was added."};
    }
    const std::string shown = Printable(entry.path, entry.pathIsUtf8);
    // Kept as the reason for a name that is not UTF-8. For UTF-8 names SafeEntryPath sets its own
    // reason, and an empty rel with an empty reason is skipped without a line.
    std::string why = "a name in an unknown character set";
    const std::string rel = entry.pathIsUtf8 ? SafeEntryPath(entry.path, why) : std::string();
    if (rel.empty()) {
      if (!why.empty()) SendLog("Skipped, " + why + ": " + shown);
      continue;
    }
    // The Finder's zip adds the files' resource forks there, beside the mod.
    if (SameTextAscii(rel.substr(0, rel.find(PathDelim)), "__MACOSX")) {
      if (!macSkipped) SendLog("Skipped, macOS resource data: __MACOSX");
      macSkipped = true;
      continue;
    }
    switch (entry.kind) {
      case ArchiveEntry::Kind::SymLink:
        SendLog("Skipped, a link: " + shown);
        continue;
      case ArchiveEntry::Kind::HardLink:
        SendLog("Skipped, a hard link: " + shown);
        continue;
      case ArchiveEntry::Kind::Other:
        SendLog("Skipped, not a plain file or folder: " + shown);
        continue;
      case ArchiveEntry::Kind::Folder:
        // Folders are created as they come, so empty folders of the archive are kept.
        if (Admit(rel, true, shown)) MakeFolders(rel);
        continue;
      case ArchiveEntry::Kind::File:
        break;
    }
    if (!Admit(rel, false, shown)) continue;
    // A declared size is checked before any byte is written; entries of size zero or unknown size
    // are checked only chunk by chunk below.
    if (entry.size > 0) CheckRoom(entry.size);
    const size_t slash = rel.rfind(PathDelim);
    // Parents are made here for files whose folders have no entries of their own in the archive.
    if (slash != std::string::npos) MakeFolders(rel.substr(0, slash));

    const std::string path = temp_ + rel;
    const int64_t startRead = reader.BytesRead();
    int64_t out = 0;
    bool created = false;
    for (;;) {
      const size_t n = reader.ReadData(buffer.data(), buffer.size());
      // The first pass runs even when ReadData gives 0 bytes, so an empty entry still becomes an
      // empty file; a later 0 ends the entry.
      if (n == 0 && created) break;
      const int64_t size = static_cast<int64_t>(n);
      CheckRoom(size);
      out += size;
      // At least one block counts as read, so the first chunk of a small entry is not measured
      // against zero. With 3 blocks read, up to 3000 blocks' worth may be unpacked.
      const int64_t packed =
          std::max<int64_t>(reader.BytesRead() - startRead, ArchiveReader::BlockSize);
      if (out > MaxRatio * packed) {
        throw Refusal{ImportStatus::Refused,
                      "Cannot add " + Quoted(source_) + ": its entry " + Quoted(shown) +
                          " unpacks to more than " + std::to_string(MaxRatio) +
                          " times its packed size, as archive bombs do. Nothing was added."};
      }
      chunk.assign(buffer.data(), n);
      // The first chunk creates the file and every later one appends to it.
      const OsError error =
          created ? Os().AppendFile(path, chunk) : Os().CreateNewFile(path, chunk);
      if (!error.ok()) {
        throw EFileError(FormatMessage("Cannot create file \"%s\". %s", path, error.Message()));
      }
      created = true;
      written_ += size;
      report();
      if (n == 0) break;
      CheckCancel();
    }
    if (entry.hasMtime) {
      // The time is set after the last write, since each append would change it.
      if (const OsError error = Os().SetModTime(path, entry.mtimeNs); !error.ok()) {
        throw EFileError(FormatMessage("Cannot create file \"%s\". %s", path, error.Message()));
      }
    }
  }
  // Archive reading may stop short of total bytes, so the bar is set full by hand.
  ReportProgress(what_, total, total);
}

// dir ends with a delimiter, and relDir is empty or ends with one. Links, to folders or to files,
// are skipped, so the copy never leaves the given tree. Folders are created at once; files are
// only queued with the size the listing gave.
void Importer::WalkFolder(const std::string& dir, const std::string& relDir) {
  std::vector<FileStat> entries;
  if (const OsError error = Os().ListDir(dir, entries); !error.ok()) {
    throw EFileError(FormatMessage("Cannot open folder \"%s\". %s", dir, error.Message()));
  }
  for (const FileStat& entry : entries) {
    const std::string full = dir + entry.name;
    if (entry.isLink()) {
      SendLog("Skipped, a link: " + full);
      continue;
    }
    if (!entry.isDir() && !entry.isRegular()) {
      SendLog("Skipped, not a plain file or folder: " + full);
      continue;
    }
    // Names a Windows folder could not hold are refused here, since the mod may be used there.
    const std::string problem = WindowsNameProblem(entry.name);
    if (!problem.empty()) {
      SendLog("Skipped, " + problem + ": " + Printable(full));
      continue;
    }
    const std::string rel = relDir + entry.name;
    if (entry.isDir()) {
      if (!Admit(rel, true, full)) continue;
      MakeFolders(rel);
      WalkFolder(full + PathDelim, rel + PathDelim);
    } else if (Admit(rel, false, full)) {
      copies_.push_back({full, rel, entry.size});
      copyBytes_ += entry.size;
    }
  }
}

// Room is checked once for the total, so a folder too big for the disk is refused before any file
// is copied.
void Importer::FromFolder(const std::string& folder) {
  WalkFolder(folder, std::string());
  CheckRoom(copyBytes_);
  int64_t done = 0;
  ReportProgress(what_, 0, copyBytes_);
  for (const Copy& copy : copies_) {
    CheckCancel();
    const std::string target = temp_ + copy.rel;
    bool sourceFailed = false;
    // sourceFailed tells whether reading or writing failed, and the message names that side.
    if (const OsError error = Os().CopyContents(copy.source, target, sourceFailed);
        !error.ok()) {
      throw EFileError(FormatMessage(
          sourceFailed ? "Cannot open file \"%s\". %s" : "Cannot create file \"%s\". %s",
          sourceFailed ? copy.source : target, error.Message()));
    }
    written_ += copy.size;
    done += copy.size;
    ReportProgress(what_, done, copyBytes_);
  }
}

}  // namespace

// "mods\My Mod.tar.gz" gives "My Mod", and "Mod.zip" gives "Mod". A folder keeps its whole name,
// so "Mod v1.2" stays as it is. A path whose kind cannot be probed is taken as a file and loses
// its extension. A one-character path such as "/" keeps its delimiter.
std::string DefaultModName(const std::string& source) {
  const std::string path = source.size() > 1 ? ExcludeTrailingPathDelimiter(source) : source;
  std::string name = ExtractFileName(path);
  uint32_t kind = 0;
  const bool folder = Os().Probe(path, kind).ok() && (kind & FileAttr::Directory) != 0;
  if (!folder) {
    name.erase(name.size() - ExtractFileExt(name).size());
    // A compressed tar is named for both: "mod.tar.gz".
    if (SameTextAscii(ExtractFileExt(name), ".tar")) name.erase(name.size() - 4);
  }
  // Leading and trailing blanks are trimmed; inner ones stay.
  size_t first = 0;
  size_t last = name.size();
  while (first < last && name[first] == ' ') ++first;
  while (last > first && name[last - 1] == ' ') --last;
  return name.substr(first, last - first);
}

// The steps run in order: resolve the source, check the name, check the target, open the source,
// measure free space, fill a temporary folder, choose the mod's root, count its files, rename it
// into place, clean up, rescan. Refusals before MakeTempFolder leave nothing on disk; after it,
// every exit removes the temporary folder.
ImportResult ImportMod(TModsHandler& handler, const std::string& source, const std::string& name) {
  ImportResult result;
  const std::string from = source.size() > 1 ? ExcludeTrailingPathDelimiter(source) : source;
  result.name = name.empty() ? DefaultModName(from) : name;
  // Shows the message, then returns a copy of result carrying the status.
  const auto refuse = [&](ImportStatus status, const std::string& message) {
    ErrorBox(message);
    result.status = status;
    return result;
  };

  FileStat st;
  std::string real = from;
  OsError error = Os().Stat(from, st);
  // A link given by the user is followed: it names what the user means to add.
  if (error.ok() && st.isLink()) error = Os().RealPath(from, real);
  // After a link is resolved, st describes its target, so isFolder below reflects what the link
  // points to.
  if (error.ok() && real != from) error = Os().Stat(real, st);
  if (!error.ok()) {
    return refuse(ImportStatus::BadSource,
                  "Cannot add a mod from " + Quoted(from) + ": " + error.Message() + ".");
  }
  if (const std::string problem = FolderNameProblem(result.name); !problem.empty()) {
    return refuse(ImportStatus::BadName, "Cannot add " + Quoted(from) + " as the mod " +
                                             Quoted(result.name) +
                                             ": not a valid folder name (" + problem + ").");
  }
  const std::string target = handler.SourceRoot + result.name;
  // Names match without regard to case: "Foo" is taken when "foo" is there.
  if (PathExists(target)) {
    return refuse(ImportStatus::NameTaken, "Cannot add " + Quoted(from) + ": " + Quoted(target) +
                                               " already exists. Nothing was added.");
  }

  const bool isFolder = st.isDir();
  // Built for both kinds of source, but opened only for archives.
  ArchiveReader reader(real);
  if (isFolder) {
    std::vector<FileStat> entries;
    if (const OsError listError = Os().ListDir(IncludeTrailingPathDelimiter(real), entries);
        !listError.ok()) {
      return refuse(ImportStatus::BadSource,
                    "Cannot add a mod from " + Quoted(from) + ": " + listError.Message() + ".");
    }
    if (HoldsModsFolder(real, handler.SourceRoot)) {
      return refuse(ImportStatus::Refused,
                    "Cannot add " + Quoted(from) + " as a mod: it holds the mods folder itself.");
    }
  } else if (!ArchivesSupported()) {
    return refuse(ImportStatus::BadSource,
                  "Cannot add a mod from " + Quoted(from) +
                      ": archives are not supported in this build of Korvane; unpack it and "
                      "add the folder instead.");
  } else {
    std::string why;
    if (!reader.Open(why)) {
      return refuse(ImportStatus::BadSource,
                    "Cannot add a mod from " + Quoted(from) +
                        ": it is not an archive Korvane reads (zip, 7z, rar or tar): " + why + ".");
    }
  }

  // Measured once; CheckRoom sets everything written against this figure.
  int64_t freeBytes = 0;
  if (const OsError spaceError = Os().FreeSpace(handler.SourceRoot, freeBytes); !spaceError.ok()) {
    throw EFileError("Cannot tell the free space of \"" + handler.SourceRoot +
                     "\": " + spaceError.Message() + ".");
  }

  const std::string temp = MakeTempFolder(handler.SourceRoot);
  SendLog("Adding the mod " + result.name + " from " + from);
  int64_t files = 0;
  try {
    Importer importer(temp, from, "Adding " + result.name, freeBytes);
    if (isFolder) {
      importer.FromFolder(IncludeTrailingPathDelimiter(real));
    } else {
      importer.FromArchive(reader);
    }

    // The root is chosen from the unpacked tree, so it comes after all entries are written.
    const RootChoice choice = ChooseRoot(temp, handler);
    std::string root = temp;
    std::string shownRoot;
    for (const std::string& step : choice.path) {
      root += step + PathDelim;
      shownRoot += step + PathDelim;
    }
    if (choice.reason.empty()) {
      SendLog("Cannot tell where the files of " + from +
              " belong in the game folder: its top is taken as the mod's folder");
    } else {
      SendLog("The mod's folder in " + from + ": " +
              (shownRoot.empty() ? std::string("its top") : shownRoot) + " (" + choice.reason +
              ")");
    }
    LogLeftOut(temp, choice.path);
    // Only files under the chosen root count; what LogLeftOut reported is not added.
    files = CountFiles(root);
    if (files == 0) {
      throw Refusal{ImportStatus::Refused,
                    "Cannot add " + Quoted(from) + ": it holds no files that can be added."};
    }

    const OsError moveError = Os().Rename(ExcludeTrailingPathDelimiter(root), target, false);
    // The name may have been taken since the PathExists check above, and that case gets the same
    // refusal.
    if (moveError.code == EEXIST || moveError.code == ENOTEMPTY) {
      throw Refusal{ImportStatus::NameTaken, "Cannot add " + Quoted(from) + ": " + Quoted(target) +
                                                 " already exists. Nothing was added."};
    }
    if (!moveError.ok()) {
      throw EFileError(FormatMessage("Cannot rename the folder \"%s\" to \"%s\". ", root, target) +
                       moveError.Message());
    }
    // The new mod must outlast a power cut as a whole folder.
    Os().FlushFolder(handler.SourceRoot);
  } catch (const Refusal& refusal) {
    RemoveTempFolder(temp);
    return refuse(refusal.status, refusal.message);
  } catch (const ECancelled&) {
    RemoveTempFolder(temp);
    SendLog("Cancelled: nothing was added");
    throw;
  } catch (...) {
    RemoveTempFolder(temp);
    throw;
  }
  // The temporary folder holds whatever lay outside the chosen root. When the root was the
  // temporary folder itself, the rename has already taken it away, and RemoveTempFolder finds
  // nothing to remove.
  RemoveTempFolder(temp);
  SendLog("Mod added: " + result.name + " (" + std::to_string(files) + " files)");
  // The mod is in place whatever the scan finds; a failed scan only leaves the list old.
  try {
    // Only EFileError is caught here; any other error from the scan still reaches the caller,
    // after the mod is in place.
    handler.ScanSource();
  } catch (const EFileError& e) {
    SendLog(std::string("FAIL The mods folder could not be read again: ") + e.what());
  }
  result.status = ImportStatus::Added;
  return result;
}

// Only real folders named as an import's temporary folder are touched, and only when their process
// is neither this one nor still running. A link with such a name is skipped, so nothing outside
// the mods folder is deleted.
void RemoveStaleImports(const TModsHandler& handler) {
  std::vector<FileStat> entries;
  if (!Os().ListDir(handler.SourceRoot, entries).ok()) return;
  for (const FileStat& entry : entries) {
    uint32_t pid = 0;
    if (!entry.isDir() || entry.isLink() || !TempFolderOwner(entry.name, pid)) continue;
    if (pid == Os().ProcessId() || Os().ProcessRunning(pid)) continue;
    const std::string path = handler.SourceRoot + entry.name;
    SendLog(ShellDelete(path)
                ? "Removed what a killed run left of an import: " + path
                : "FAIL Could not remove what a killed run left of an import: " + path);
  }
}
