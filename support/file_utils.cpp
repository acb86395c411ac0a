#include "support/file_utils.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <random>

#include "support/errors.h"
#include "support/os.h"
#include "support/paths.h"
#include "support/time_utils.h"

namespace {

// The same file under two spellings: the layer resolves both to one path.
bool SameResolvedPath(const std::string& a, const std::string& b) {
  return ExcludeTrailingPathDelimiter(Os().Resolve(a)) ==
         ExcludeTrailingPathDelimiter(Os().Resolve(b));
}

// A name part that another process, or this one a moment later, does not repeat.
std::string UniquePart() {
  static uint32_t counter = 0;
  static std::mt19937 random(static_cast<uint32_t>(
      std::chrono::steady_clock::now().time_since_epoch().count() ^ Os().ProcessId()));
  const uint32_t value = (random() ^ (Os().ProcessId() << 16)) + ++counter * 0x9E3779B1u;
  char text[9];
  std::snprintf(text, sizeof text, "%X", value);
  return text;
}

// Copies a folder tree to a place on another file system, keeping file times and
// attributes. A symbolic link cannot be carried over and makes the copy fail.
bool CopyTree(const std::string& source, const std::string& target) {
  FileStat folder;
  if (!Os().Stat(source, folder).ok()) return false;
  if (!Os().CreateDir(target).ok()) return false;
  std::vector<FileStat> entries;
  if (!Os().ListDir(source, entries).ok()) return false;
  const std::string from = IncludeTrailingPathDelimiter(source);
  const std::string to = IncludeTrailingPathDelimiter(target);
  for (const FileStat& entry : entries) {
    if (entry.isLink()) return false;
    if (entry.isDir()) {
      if (!CopyTree(from + entry.name, to + entry.name)) return false;
    } else {
      if (!CopyFileKeepTime(from + entry.name, to + entry.name, false)) return false;
      Os().SetAttribs(to + entry.name, entry.attribs);  // best effort, as for folders
    }
  }
  Os().SetAttribs(target, folder.attribs);
  Os().SetModTime(target, folder.mtimeNs);
  return true;
}

}  // namespace

// Settings and attributes --------------------------------------------------------------

int ChangeFileAttr(const std::string& path, uint32_t bits, bool set) {
  FileStat st;
  if (const OsError error = Os().Stat(path, st); !error.ok()) return error.code;
  const uint32_t mask = bits & 0xFFFF;
  const uint32_t attribs = set ? (st.attribs | mask) : (st.attribs & ~mask);
  return Os().SetAttribs(path, attribs).code;
}

// Temporary and unique names -------------------------------------------------------------

std::string MakeTempFile(const std::string& folder) {
  const std::string dir = IncludeTrailingPathDelimiter(folder.empty() ? GetTempFolder() : folder);
  OsError error;
  for (int attempt = 0; attempt < 64; ++attempt) {
    const std::string path = dir + "~" + UniquePart() + ".tmp";
    error = Os().CreateNewFile(path, std::string());
    if (error.ok()) return path;
    if (error.code != EEXIST) break;
  }
  throw EFileError(error.Message());
}

std::string UniqueFileName(const std::string& folder) {
  const std::string path = MakeTempFile(folder);
  Os().DeleteFile(path);
  return path;
}

namespace {

// A new probe file in folder holding data.
std::string MakeProbeFile(const std::string& folder, const std::string& data) {
  static unsigned counter = 0;
  const std::string dir = IncludeTrailingPathDelimiter(folder);
  OsError error;
  for (int attempt = 0; attempt < 64; ++attempt) {
    const std::string path =
        dir + TempNameBeside(LinkProbeName, Os().ProcessId(), counter++, ".tmp");
    error = Os().CreateNewFile(path, data);
    if (error.ok()) return path;
    if (error.code != EEXIST) break;
  }
  throw EFileError(error.Message());
}

}  // namespace

bool HardLinksWork(const std::string& sourceFolder, const std::string& targetFolder) {
  const std::string temp = MakeProbeFile(sourceFolder, "0");
  std::string link;
  try {
    link = MakeProbeFile(targetFolder, std::string());
    Os().DeleteFile(link);
  } catch (...) {
    // The probe file must not stay behind in the mods folder.
    Os().DeleteFile(temp);
    throw;
  }
  const bool works = Os().HardLink(temp, link).ok();
  DeleteIfExists(link);
  DeleteIfExists(temp);
  return works;
}

// Files ------------------------------------------------------------------------------------

bool DeleteIfExists(const std::string& path, OsError* why) {
  const OsError error = Os().DeleteFile(path);
  const bool gone = error.ok() || error.code == ENOENT;
  if (why != nullptr) *why = gone ? OsError{} : error;
  return gone;
}

bool FileExists(const std::string& path) {
  uint32_t kind = 0;
  return Os().Probe(path, kind).ok() && (kind & FileAttr::Directory) == 0;
}

// A link to a folder is a folder that exists, as on Windows: taking it for a missing one
// would have an update delete the mod's copy of a game folder that is only linked. Walks
// and deletes check for links themselves and never enter them.
bool DirectoryExists(const std::string& path) {
  uint32_t kind = 0;
  return Os().Probe(path, kind).ok() && (kind & FileAttr::Directory) != 0;
}

bool PathExists(const std::string& path) {
  uint32_t kind = 0;
  return Os().Probe(path, kind).ok();
}

void GetExtFileInfo(const std::string& path, TExtFileInfo& info) {
  info.Name.clear();
  FileStat st;
  if (!Os().Stat(path, st).ok()) return;
  info.Name = path;
  info.Attribs = static_cast<int32_t>(st.attribs);
  info.Size = st.size;
  info.LastWrite = NsToDate(st.mtimeNs);
}

bool CopyFileKeepTime(const std::string& source, const std::string& target, bool overwrite) {
  if (SameTextAscii(source, target)) return false;
  uint32_t kind = 0;
  const bool targetExists = Os().Probe(target, kind).ok();
  if (!overwrite && targetExists) return false;
  if (targetExists) {
    FileStat sourceStat;
    if (!Os().Stat(source, sourceStat).ok() || sourceStat.isDir()) return false;
    // Names that differ beyond A-Z (say in an accented letter) may still be one file here.
    if (ExcludeTrailingPathDelimiter(sourceStat.name) ==
        ExcludeTrailingPathDelimiter(Os().Resolve(target))) {
      return false;
    }
  }

  // The copy carries the exact file time over, not a value that went through local time.
  // The source is not looked at beforehand (this is the inner loop of activation): a
  // source that is missing or a folder shows in the copy's failure.
  bool sourceFailed = false;
  if (const OsError error = Os().CopyContents(source, target, sourceFailed); !error.ok()) {
    if (sourceFailed && !FileExists(source)) return false;
    throw EFileError(FormatMessage(
        sourceFailed ? "Cannot open file \"%s\". %s" : "Cannot create file \"%s\". %s",
        sourceFailed ? source : target, error.Message()));
  }
  return true;
}

bool MoveFileAny(const std::string& source, const std::string& target, bool overwrite,
                 OsError* why) {
  const auto fail = [why](int code) {
    if (why != nullptr) *why = OsError{code};
    return false;
  };
  // One file under two spellings: deleting the "target" would delete the source.
  if (PathExists(source) && SameResolvedPath(source, target)) return fail(EINVAL);
  if (!overwrite && PathExists(target)) return fail(EEXIST);
  // One rename replaces the target: deleting it first and then failing to rename would
  // lose it.
  const OsError error = Os().Rename(source, target, overwrite);
  if (error.ok()) return true;
  if (error.code != EXDEV) return fail(error.code);
  // Across file systems the copy replaces the target only once it is complete.
  const bool copied = CopyFileKeepTime(source, target, overwrite);
  if (!copied) return fail(PathExists(source) ? EEXIST : ENOENT);
  if (const OsError deleted = Os().DeleteFile(source); !deleted.ok()) return fail(deleted.code);
  return true;
}

bool MakeHardLink(const std::string& linkPath, const std::string& existing, OsError* why) {
  const OsError error = Os().HardLink(existing, linkPath);
  if (why != nullptr) *why = error;
  return error.ok();
}

double GetFileModTime(const std::string& path) {
  FileStat st;
  if (!Os().Stat(path, st).ok()) return 0;
  return UtcToLocalDate(NsToDate(st.mtimeNs));
}

bool SetFileModTime(const std::string& path, double localTime) {
  return Os().SetModTime(path, DateToNs(LocalToUtcDate(localTime))).ok();
}

// Folders ----------------------------------------------------------------------------------

bool DirIsEmpty(const std::string& folder) {
  bool any = false;
  // A missing folder is empty; a file standing in its place is not, or a removal of the
  // "empty folder" would delete that file.
  if (!Os().HasEntries(folder, any).ok()) return !PathExists(folder);
  return !any;
}

bool ForceDirectories(const std::string& path, OsError* why) {
  const std::string folder = ExcludeTrailingPathDelimiter(path);
  if (folder.empty()) return DirectoryExists(path);
  if (DirectoryExists(folder)) return true;
  // The parent is most often there: it is asked for only when the folder cannot be made
  // without it.
  OsError error = Os().CreateDir(folder);
  if (error.code == ENOENT) {
    const std::string parent = ExtractFilePath(folder);
    if (!parent.empty() && parent != folder && !ForceDirectories(parent, why)) return false;
    error = Os().CreateDir(folder);
  }
  // Made, or made meanwhile by someone else; otherwise the system says why (a file in the
  // folder's place, say).
  if (error.ok() || DirectoryExists(folder)) return true;
  if (why != nullptr) *why = error;
  return false;
}

std::string GetTempFolder() { return Os().TempFolder(); }

// Shell --------------------------------------------------------------------------------------

bool ShellDelete(const std::string& path, OsError* why) {
  const std::string target = path.size() > 1 ? ExcludeTrailingPathDelimiter(path) : path;
  OsError first;
  const auto note = [&first](const OsError& error) {
    if (first.ok()) first = error;
  };
  FileStat st;
  if (!Os().Stat(target, st).ok()) return true;
  if (!st.isDir() || st.isLink()) {
    note(Os().DeleteFile(target));
  } else {
    // A read-only folder would refuse to give up its entries.
    if (st.attribs & FileAttr::ReadOnly) Os().SetAttribs(target, st.attribs & ~FileAttr::ReadOnly);
    std::vector<FileStat> entries;
    note(Os().ListDir(target, entries));
    const std::string folder = IncludeTrailingPathDelimiter(target);
    for (const FileStat& entry : entries) {
      if (entry.isDir() && !entry.isLink()) {
        OsError inner;
        ShellDelete(folder + entry.name, &inner);
        note(inner);
      } else {
        note(Os().DeleteFile(folder + entry.name));
      }
    }
    note(Os().RemoveDir(target));
  }
  const bool gone = !PathExists(target);
  if (why != nullptr) *why = gone ? OsError{} : first;
  return gone;
}

bool ShellMove(const std::string& source, const std::string& target) {
  const std::string from = ExcludeTrailingPathDelimiter(source);
  const std::string to = ExcludeTrailingPathDelimiter(target);
  FileStat st;
  if (!Os().Stat(from, st).ok()) return false;
  // Another object at the target is never replaced or merged into; a change of letter
  // case only is a rename of the object itself.
  if (PathExists(to) && !SameResolvedPath(from, to)) return false;
  const OsError error = Os().Rename(from, to, false);
  if (error.ok()) return true;
  if (error.code != EXDEV) return false;
  bool copied = false;
  try {
    if (st.isDir() && !st.isLink()) {
      copied = CopyTree(from, to);
    } else if (!st.isLink()) {
      copied = CopyFileKeepTime(from, to, false);
      if (copied) Os().SetAttribs(to, st.attribs);
    }
  } catch (const EFileError&) {
    copied = false;  // the move reports by its result
  }
  if (!copied) {
    // Leave the source whole and no half copy behind.
    ShellDelete(to);
    return false;
  }
  return ShellDelete(from);
}

void ExploreFolder(const std::string& path) {
  std::string folder = path;
  if (folder.size() >= 2 && folder.front() == '"' && folder.back() == '"') {
    folder = folder.substr(1, folder.size() - 2);
  }
  Os().OpenInFileBrowser(folder);
}
