// The Win32 OS layer: the engine's file-system behaviour is the system's own here.
//
// Paths are UTF-8 in the engine and UTF-16 at the API. Every path goes to the API as a
// full path with the "\\?\" prefix, so that paths longer than MAX_PATH work without the
// program's long-path opt-in. Names match without regard to case through the file system
// itself; Resolve only spells a path as it is on disk. Error codes are the errno values
// the POSIX layer gives, so that the engine tests one set of codes.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// after windows.h, which it needs
#include <shellapi.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "support/os.h"

namespace {

// FILETIME counts 100 ns ticks since 1601-01-01; the engine counts nanoseconds since 1970.
constexpr int64_t TicksFrom1601To1970 = 116'444'736'000'000'000;

int64_t FileTimeToNs(const FILETIME& ft) {
  const uint64_t ticks = (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
  const int64_t since1970 = static_cast<int64_t>(ticks) - TicksFrom1601To1970;
  // Nanoseconds since 1970 hold times up to 2262: later times saturate, as on POSIX.
  if (since1970 > INT64_MAX / 100) return INT64_MAX;
  return since1970 * 100;
}

int64_t LargeTimeToNs(const LARGE_INTEGER& value) {
  FILETIME ft;
  ft.dwLowDateTime = static_cast<DWORD>(value.QuadPart & 0xFFFFFFFF);
  ft.dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(value.QuadPart) >> 32);
  return FileTimeToNs(ft);
}

FILETIME NsToFileTime(int64_t ns) {
  // Whole ticks, rounded down (a time before 1970 as well).
  int64_t ticks = ns / 100;
  if (ns % 100 < 0) --ticks;
  const uint64_t value = static_cast<uint64_t>(ticks + TicksFrom1601To1970);
  FILETIME ft;
  ft.dwLowDateTime = static_cast<DWORD>(value & 0xFFFFFFFF);
  ft.dwHighDateTime = static_cast<DWORD>(value >> 32);
  return ft;
}

// --- text ------------------------------------------------------------------------------

std::wstring Utf8ToWide(const std::string& text) {
  if (text.empty()) return std::wstring();
  const int size = static_cast<int>(text.size());
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
  return wide;
}

std::string WideToUtf8(const wchar_t* text, size_t count) {
  if (count == 0) return std::string();
  const int size = static_cast<int>(count);
  const int length = WideCharToMultiByte(CP_UTF8, 0, text, size, nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, size, narrow.data(), length, nullptr, nullptr);
  return narrow;
}

std::string WideToUtf8(const std::wstring& text) { return WideToUtf8(text.data(), text.size()); }

// --- errors ----------------------------------------------------------------------------

int ErrnoFromWin32(DWORD code) {
  switch (code) {
    case ERROR_SUCCESS:
      return 0;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_NO_MORE_FILES:
      return ENOENT;
    case ERROR_DIRECTORY:
      return ENOTDIR;
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS:
      return EEXIST;
    case ERROR_NOT_SAME_DEVICE:
      return EXDEV;
    case ERROR_DIR_NOT_EMPTY:
      return ENOTEMPTY;
    case ERROR_ACCESS_DENIED:
    case ERROR_PRIVILEGE_NOT_HELD:
    case ERROR_CANNOT_MAKE:
      return EACCES;
    case ERROR_SHARING_VIOLATION:
    case ERROR_BUSY:
    case ERROR_USER_MAPPED_FILE:
      return EBUSY;
    case ERROR_LOCK_VIOLATION:
      return EWOULDBLOCK;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_WRITE_PROTECT:
      return EROFS;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case ERROR_INVALID_NAME:
    case ERROR_INVALID_PARAMETER:
    case ERROR_NEGATIVE_SEEK:
      return EINVAL;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    case ERROR_TOO_MANY_LINKS:
      return EMLINK;
    case ERROR_INVALID_FUNCTION:
    case ERROR_NOT_SUPPORTED:
      return EPERM;  // as link(2) on a file system without hard links
    case ERROR_CANT_RESOLVE_FILENAME:
      return ELOOP;
    case ERROR_TOO_MANY_OPEN_FILES:
      return EMFILE;
    case ERROR_BROKEN_PIPE:
      return EPIPE;
    default:
      return EIO;
  }
}

OsError LastError() {
  const int code = ErrnoFromWin32(GetLastError());
  return OsError{code != 0 ? code : EIO};
}

// --- paths -----------------------------------------------------------------------------

bool IsDelim(wchar_t c) { return c == L'\\' || c == L'/'; }

// The path as the API takes it: a full path with the "\\?\" prefix ("\\?\UNC\" for a
// share), which lifts the MAX_PATH limit and passes names as they are. The prefix turns
// off the API's own clean-up, so GetFullPathNameW does it first: it makes the path
// absolute, turns "/" into "\" and removes "." and ".." components.
std::wstring ApiPath(const std::string& path) {
  std::wstring wide = Utf8ToWide(path);
  if (wide.rfind(L"\\\\?\\", 0) == 0) {
    while (wide.size() > 7 && IsDelim(wide.back()) && wide[wide.size() - 2] != L':')
      wide.pop_back();
    return wide;
  }
  if (wide.empty()) return wide;
  DWORD size = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (size == 0) return wide;
  std::wstring full(size, L'\0');
  size = GetFullPathNameW(wide.c_str(), size, full.data(), nullptr);
  full.resize(size);
  // A trailing delimiter names the same entry; the prefixed form does not take one
  // except on a drive's root.
  while (full.size() > 3 && IsDelim(full.back())) full.pop_back();
  if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

// The prefixed path as a person writes it (for the shell and for RealPath).
std::wstring StripApiPrefix(const std::wstring& path) {
  if (path.rfind(L"\\\\?\\UNC\\", 0) == 0) return L"\\\\" + path.substr(8);
  if (path.rfind(L"\\\\?\\", 0) == 0) return path.substr(4);
  return path;
}

// Where the root part of a path ends: after "C:\", "\\server\share\", a leading "\" or
// nothing for a relative path.
size_t RootLength(const std::string& path) {
  auto delim = [&](size_t i) { return i < path.size() && (path[i] == '\\' || path[i] == '/'); };
  if (path.size() >= 2 && path[1] == ':') return delim(2) ? 3 : 2;
  if (delim(0) && delim(1)) {
    // \\server\share\ (or \\?\C:\)
    size_t i = 2;
    for (int part = 0; part < 2 && i < path.size(); ++part) {
      while (i < path.size() && !delim(i)) ++i;
      if (i < path.size()) ++i;
    }
    if (path.compare(0, 4, "\\\\?\\") == 0 && path.size() >= 6 && path[5] == ':') {
      return delim(6) ? 7 : 6;
    }
    return i;
  }
  return delim(0) ? 1 : 0;
}

std::string ParentOf(const std::string& path) {
  size_t end = path.size();
  while (end > 0 && (path[end - 1] == '\\' || path[end - 1] == '/')) --end;
  while (end > 0 && path[end - 1] != '\\' && path[end - 1] != '/') --end;
  return path.substr(0, end);
}

// The name after the last delimiter, a trailing one left out.
std::string NameOf(const std::string& path) {
  size_t end = path.size();
  while (end > 0 && (path[end - 1] == '\\' || path[end - 1] == '/')) --end;
  size_t start = end;
  while (start > 0 && path[start - 1] != '\\' && path[start - 1] != '/') --start;
  return path.substr(start, end - start);
}

// --- handles ---------------------------------------------------------------------------

class Handle {
 public:
  Handle() = default;
  explicit Handle(HANDLE h) : h_(h) {}
  ~Handle() { Close(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  bool valid() const { return h_ != INVALID_HANDLE_VALUE && h_ != nullptr; }
  HANDLE get() const { return h_; }
  HANDLE release() {
    HANDLE h = h_;
    h_ = INVALID_HANDLE_VALUE;
    return h;
  }
  void Reset(HANDLE h) {
    Close();
    h_ = h;
  }
  bool Close() {
    if (!valid()) return true;
    const bool ok = CloseHandle(h_) != 0;
    h_ = INVALID_HANDLE_VALUE;
    return ok;
  }

 private:
  HANDLE h_ = INVALID_HANDLE_VALUE;
};

constexpr DWORD ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

HANDLE OpenPath(const std::wstring& path, DWORD access, DWORD disposition, DWORD flags = 0) {
  return CreateFileW(path.c_str(), access, ShareAll, nullptr, disposition,
                     flags | FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Opens the entry itself: a folder as well as a file, a link and not its target.
HANDLE OpenEntry(const std::wstring& path, DWORD access) {
  return CreateFileW(path.c_str(), access, ShareAll, nullptr, OPEN_EXISTING,
                     FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

OsError WriteAll(HANDLE file, const char* data, size_t size) {
  while (size > 0) {
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(size, 1u << 30));
    DWORD written = 0;
    if (!::WriteFile(file, data, chunk, &written, nullptr)) return LastError();
    if (written == 0) return OsError{EIO};
    data += written;
    size -= written;
  }
  return {};
}

// Reads until the buffer is full or the file ends.
OsError ReadFull(HANDLE file, char* buffer, size_t size, size_t& got) {
  got = 0;
  while (got < size) {
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(size - got, 1u << 30));
    DWORD n = 0;
    if (!::ReadFile(file, buffer + got, chunk, &n, nullptr)) {
      if (GetLastError() == ERROR_HANDLE_EOF) break;
      return LastError();
    }
    if (n == 0) break;
    got += n;
  }
  return {};
}

// --- attributes ------------------------------------------------------------------------

// Only name-surrogate reparse points (symbolic links, junctions) are links; others, such
// as files a cloud service keeps on demand, are the files they stand for.
bool IsLinkTag(DWORD tag) {
  return tag == IO_REPARSE_TAG_SYMLINK || tag == IO_REPARSE_TAG_MOUNT_POINT;
}

uint32_t EngineAttribs(DWORD native, DWORD reparseTag) {
  uint32_t attribs = native & (FileAttr::ReadOnly | FileAttr::Hidden | FileAttr::System |
                               FileAttr::Directory | FileAttr::Archive);
  if ((native & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && IsLinkTag(reparseTag)) {
    attribs |= FileAttr::ReparsePoint;
  }
  if ((native & FILE_ATTRIBUTE_DEVICE) != 0) attribs |= FileAttr::Device;
  return attribs;
}

uint64_t FileIdOf(DWORD high, DWORD low) { return (static_cast<uint64_t>(high) << 32) | low; }

// The facts of an open entry.
OsError StatHandle(HANDLE h, FileStat& out) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(h, &info)) return LastError();
  DWORD tag = 0;
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    FILE_ATTRIBUTE_TAG_INFO tagInfo{};
    if (GetFileInformationByHandleEx(h, FileAttributeTagInfo, &tagInfo, sizeof tagInfo)) {
      tag = tagInfo.ReparseTag;
    }
  }
  out.attribs = EngineAttribs(info.dwFileAttributes, tag);
  out.size = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 || out.isLink()
                 ? 0
                 : static_cast<int64_t>(FileIdOf(info.nFileSizeHigh, info.nFileSizeLow));
  out.mtimeNs = FileTimeToNs(info.ftLastWriteTime);
  out.volume = info.dwVolumeSerialNumber;
  out.fileId = FileIdOf(info.nFileIndexHigh, info.nFileIndexLow);
  return {};
}

// Clears the read-only bit of path for a change that Windows refuses on a read-only file
// but POSIX allows (deleting it, renaming over it). Returns the bits to put back.
bool ClearReadOnly(const std::wstring& path, DWORD& previous) {
  previous = GetFileAttributesW(path.c_str());
  if (previous == INVALID_FILE_ATTRIBUTES || (previous & FILE_ATTRIBUTE_READONLY) == 0) {
    return false;
  }
  return SetFileAttributesW(path.c_str(), previous & ~FILE_ATTRIBUTE_READONLY) != 0;
}

// A name that differs only in case is the same entry, and NTFS gives it the new spelling.
// Wine's file systems keep the old one: there the entry goes the long way round, through
// a name of its own beside it.
OsError RespellAfterRename(const std::wstring& to) {
  WIN32_FIND_DATAW data;
  HANDLE find =
      FindFirstFileExW(to.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, 0);
  if (find == INVALID_HANDLE_VALUE) return LastError();
  FindClose(find);
  const size_t slash = to.find_last_of(L'\\');
  const std::wstring wanted = to.substr(slash + 1);
  if (wanted == data.cFileName) return {};
  // Not a temporary name that a later run would take for a stale one and remove.
  const std::wstring aside = to + L".respell-" + std::to_wstring(GetCurrentProcessId());
  if (!MoveFileExW(to.c_str(), aside.c_str(), MOVEFILE_WRITE_THROUGH)) return LastError();
  if (!MoveFileExW(aside.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH)) return LastError();
  return {};
}

class Win32Os final : public OsLayer {
 public:
  std::string Resolve(const std::string& path) override;
  OsError Stat(const std::string& path, FileStat& out) override;
  OsError Probe(const std::string& path, uint32_t& kind) override;
  OsError ListDir(const std::string& dir, std::vector<FileStat>& out) override;
  OsError RealPath(const std::string& path, std::string& out) override;
  OsError RealPathWithoutLinks(const std::string& path, std::string& out);
  OsError CreateDir(const std::string& path) override;
  OsError RemoveDir(const std::string& path) override;
  OsError DeleteFile(const std::string& path) override;
  OsError Rename(const std::string& src, const std::string& dst, bool replace) override;
  OsError HardLink(const std::string& existing, const std::string& newName) override;
  OsError SetModTime(const std::string& path, int64_t mtimeNs) override;
  OsError SetAttribs(const std::string& path, uint32_t attribs) override;
  OsError ReadFile(const std::string& path, std::string& data) override;
  OsError ReadFileAt(const std::string& path, int64_t offset, size_t size,
                     std::string& data) override;
  OsError CopyContents(const std::string& src, const std::string& dst, bool& sourceFailed) override;
  OsError SameContents(const std::string& a, const std::string& b, bool& same) override;
  OsError CreateNewFile(const std::string& path, const std::string& data) override;
  OsError WriteFileAtomic(const std::string& path, const std::string& data) override;
  OsError WriteFileUnflushed(const std::string& path, const std::string& data) override;
  OsError AppendFile(const std::string& path, const std::string& data) override;
  OsError OverwriteFileAt(const std::string& path, int64_t offset,
                          const std::string& data) override;
  OsError FlushFolder(const std::string& path) override;
  OsError FlushFiles(const std::vector<std::string>& paths, std::string& failed) override;
  OsError TryLockFile(const std::string& path, intptr_t& handle) override;
  void UnlockFile(intptr_t handle) override;
  std::string CurrentDir() override;
  std::string TempFolder() override;
  OsError FreeSpace(const std::string& path, int64_t& bytes) override;
  int64_t NowUtcNs() override;
  uint32_t ProcessId() override;
  bool ProcessRunning(uint32_t pid) override;
  void OpenInFileBrowser(const std::string& path) override;

 private:
  // WriteFileAtomic, or WriteFileUnflushed when not durable.
  OsError ReplaceWith(const std::string& path, const std::string& data, bool durable);
  unsigned tempCounter_ = 0;  // numbers this process's temporary files
};

// --- queries ---------------------------------------------------------------------------

std::string Win32Os::Resolve(const std::string& path) {
  // Each existing component takes its spelling on disk; the rest stays as given.
  const size_t root = RootLength(path);
  std::string result = path.substr(0, root);
  size_t pos = root;
  bool found = true;
  while (pos < path.size()) {
    size_t end = pos;
    while (end < path.size() && path[end] != '\\' && path[end] != '/') ++end;
    const std::string name = path.substr(pos, end - pos);
    const bool lookUp = found && !name.empty() && name != "." && name != ".." &&
                        name.find_first_of("*?") == std::string::npos;
    std::string actual = name;
    if (lookUp) {
      WIN32_FIND_DATAW data;
      const std::wstring query = ApiPath(result + name);
      HANDLE find = FindFirstFileExW(query.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch,
                                     nullptr, 0);
      if (find == INVALID_HANDLE_VALUE) {
        found = false;
      } else {
        FindClose(find);
        actual = WideToUtf8(data.cFileName, wcslen(data.cFileName));
      }
    }
    result += actual;
    if (end < path.size()) result += path[end];
    pos = end + 1;
  }
  return result;
}

// The name the system gives an open entry, as spelled on disk ("\\?\" form).
bool FinalPathOf(HANDLE h, std::wstring& out) {
  out.assign(MAX_PATH, L'\0');
  while (true) {
    const DWORD length = GetFinalPathNameByHandleW(h, out.data(), static_cast<DWORD>(out.size()),
                                                   FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0) return false;
    if (length < out.size()) {
      out.resize(length);
      return true;
    }
    out.resize(length + 1);
  }
}

bool SameIgnoringCase(const std::wstring& a, const std::wstring& b) {
  return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                              static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

OsError Win32Os::Stat(const std::string& path, FileStat& out) {
  const std::wstring wide = ApiPath(path);
  Handle h(OpenEntry(wide, FILE_READ_ATTRIBUTES));
  if (!h.valid()) return LastError();
  if (const OsError error = StatHandle(h.get(), out); !error.ok()) return error;
  // The open entry knows its spelling: one call instead of a lookup per component. It
  // answers for a full path as the engine writes them, when the name the system gives
  // is the same path (no link on the way, no other name of the drive); else Resolve.
  std::wstring given = Utf8ToWide(path);
  const bool trailing = !given.empty() && IsDelim(given.back());
  while (given.size() > 3 && IsDelim(given.back())) given.pop_back();
  std::wstring final;
  if (given == StripApiPrefix(wide) && FinalPathOf(h.get(), final)) {
    final = StripApiPrefix(final);
    if (SameIgnoringCase(final, given)) {
      out.name = WideToUtf8(final);
      if (trailing && !IsDelim(final.back())) out.name += '\\';
      return {};
    }
  }
  out.name = Resolve(path);
  return {};
}

OsError Win32Os::Probe(const std::string& path, uint32_t& kind) {
  kind = 0;
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(ApiPath(path).c_str(), GetFileExInfoStandard, &data)) {
    return LastError();
  }
  if ((data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    // The tag tells a link from other reparse points.
    FileStat st;
    if (const OsError error = Stat(path, st); !error.ok()) return error;
    kind = st.attribs & (FileAttr::Directory | FileAttr::ReparsePoint);
    return {};
  }
  kind = data.dwFileAttributes & FileAttr::Directory;
  return {};
}

// Wine cannot name a handle whose path is longer than MAX_PATH (ERROR_MORE_DATA whatever
// the buffer). When no entry on the way is a link, the full path spelled as on disk is the
// answer all the same.
OsError Win32Os::RealPathWithoutLinks(const std::string& path, std::string& out) {
  const std::string full = WideToUtf8(StripApiPrefix(ApiPath(path)));
  const size_t root = RootLength(full);
  for (size_t end = full.size(); end > root; end = full.find_last_of('\\', end - 1)) {
    const DWORD attribs = GetFileAttributesW(ApiPath(full.substr(0, end)).c_str());
    if (attribs == INVALID_FILE_ATTRIBUTES) return LastError();
    if ((attribs & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return OsError{ENAMETOOLONG};
    if (end == std::string::npos || end == 0) break;
  }
  out = Resolve(full);
  return {};
}

OsError Win32Os::RealPath(const std::string& path, std::string& out) {
  Handle h(CreateFileW(ApiPath(path).c_str(), FILE_READ_ATTRIBUTES, ShareAll, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!h.valid()) return LastError();
  std::wstring buffer(MAX_PATH, L'\0');
  while (true) {
    const DWORD length =
        GetFinalPathNameByHandleW(h.get(), buffer.data(), static_cast<DWORD>(buffer.size()),
                                  FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0 && GetLastError() == ERROR_MORE_DATA) return RealPathWithoutLinks(path, out);
    if (length == 0) return LastError();
    if (length < buffer.size()) {
      buffer.resize(length);
      break;
    }
    buffer.resize(length + 1);
  }
  std::wstring plain = StripApiPrefix(buffer);
  while (plain.size() > 3 && IsDelim(plain.back())) plain.pop_back();
  out = WideToUtf8(plain);
  return {};
}

OsError Win32Os::ListDir(const std::string& dir, std::vector<FileStat>& out) {
  out.clear();
  const std::wstring folder = ApiPath(dir);
  Handle h(CreateFileW(folder.c_str(), FILE_LIST_DIRECTORY, ShareAll, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!h.valid()) return LastError();
  BY_HANDLE_FILE_INFORMATION folderInfo{};
  if (!GetFileInformationByHandle(h.get(), &folderInfo)) return LastError();
  if ((folderInfo.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return OsError{ENOTDIR};

  // One call returns a block of entries with their ids; the first call restarts the scan.
  std::vector<char> buffer(64 * 1024);
  FILE_INFO_BY_HANDLE_CLASS infoClass = FileIdBothDirectoryRestartInfo;
  while (true) {
    if (!GetFileInformationByHandleEx(h.get(), infoClass, buffer.data(),
                                      static_cast<DWORD>(buffer.size()))) {
      const DWORD code = GetLastError();
      if (code == ERROR_NO_MORE_FILES) break;
      return OsError{ErrnoFromWin32(code)};
    }
    infoClass = FileIdBothDirectoryInfo;
    size_t offset = 0;
    while (true) {
      const auto* entry = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(buffer.data() + offset);
      const size_t nameLength = entry->FileNameLength / sizeof(wchar_t);
      const std::string name = WideToUtf8(entry->FileName, nameLength);
      if (name != "." && name != "..") {
        FileStat item;
        item.name = name;
        // For a reparse point, EaSize holds its tag.
        const DWORD tag = (entry->FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0
                              ? static_cast<DWORD>(entry->EaSize)
                              : 0;
        item.attribs = EngineAttribs(entry->FileAttributes, tag);
        item.size = item.isDir() || item.isLink() ? 0 : entry->EndOfFile.QuadPart;
        item.mtimeNs = LargeTimeToNs(entry->LastWriteTime);
        item.volume = folderInfo.dwVolumeSerialNumber;
        item.fileId = static_cast<uint64_t>(entry->FileId.QuadPart);
        out.push_back(std::move(item));
      }
      if (entry->NextEntryOffset == 0) break;
      offset += entry->NextEntryOffset;
    }
  }
  return {};
}

// --- folders ---------------------------------------------------------------------------

OsError Win32Os::CreateDir(const std::string& path) {
  if (!CreateDirectoryW(ApiPath(path).c_str(), nullptr)) return LastError();
  return {};
}

OsError Win32Os::RemoveDir(const std::string& path) {
  const std::wstring wide = ApiPath(path);
  // RemoveDirectoryW takes away a link or junction to a folder, full or not; rmdir(2)
  // refuses a link, and callers rely on that: only an empty folder goes.
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    return OsError{ENOTDIR};
  }
  if (RemoveDirectoryW(wide.c_str())) return {};
  const OsError error = LastError();
  // rmdir(2) does not look at the folder's own read-only bit; Windows does.
  DWORD previous = 0;
  if (error.code == EACCES && ClearReadOnly(wide, previous)) {
    if (RemoveDirectoryW(wide.c_str())) return {};
    const OsError again = LastError();
    SetFileAttributesW(wide.c_str(), previous);
    return again;
  }
  return error;
}

// --- files -----------------------------------------------------------------------------

OsError Win32Os::DeleteFile(const std::string& path) {
  const std::wstring wide = ApiPath(path);
  if (::DeleteFileW(wide.c_str())) return {};
  const OsError error = LastError();
  if (error.code != EACCES) return error;
  const DWORD attribs = GetFileAttributesW(wide.c_str());
  if (attribs == INVALID_FILE_ATTRIBUTES) return error;
  if ((attribs & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    // A link to a folder is removed as a folder; a real folder is not a file.
    if ((attribs & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return OsError{EISDIR};
    if (RemoveDirectoryW(wide.c_str())) return {};
    return LastError();
  }
  // unlink(2) removes a read-only file from a writable folder; so does this layer.
  DWORD previous = 0;
  if (ClearReadOnly(wide, previous)) {
    if (::DeleteFileW(wide.c_str())) return {};
    const OsError again = LastError();
    SetFileAttributesW(wide.c_str(), previous);
    return again;
  }
  return error;
}

OsError Win32Os::Rename(const std::string& src, const std::string& dst, bool replace) {
  const std::wstring from = ApiPath(src);
  const std::wstring to = ApiPath(dst);
  if (from == to) return {};
  const DWORD flags = MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
  if (MoveFileExW(from.c_str(), to.c_str(), flags)) {
    if (CompareStringOrdinal(from.c_str(), static_cast<int>(from.size()), to.c_str(),
                             static_cast<int>(to.size()), TRUE) == CSTR_EQUAL) {
      return RespellAfterRename(to);
    }
    return {};
  }
  OsError error = LastError();
  if (replace && error.code == EACCES) {
    // rename(2) replaces a read-only file; Windows refuses until the bit is cleared.
    DWORD previous = 0;
    if (ClearReadOnly(to, previous) && (previous & FILE_ATTRIBUTE_DIRECTORY) == 0) {
      if (MoveFileExW(from.c_str(), to.c_str(), flags)) return {};
      error = LastError();
      SetFileAttributesW(to.c_str(), previous);
    }
  }
  return error;
}

OsError Win32Os::HardLink(const std::string& existing, const std::string& newName) {
  if (!CreateHardLinkW(ApiPath(newName).c_str(), ApiPath(existing).c_str(), nullptr)) {
    return LastError();
  }
  return {};
}

OsError Win32Os::SetModTime(const std::string& path, int64_t mtimeNs) {
  Handle h(OpenEntry(ApiPath(path), FILE_WRITE_ATTRIBUTES));
  if (!h.valid()) return LastError();
  const FILETIME time = NsToFileTime(mtimeNs);
  if (!SetFileTime(h.get(), nullptr, nullptr, &time)) return LastError();
  return {};
}

OsError Win32Os::SetAttribs(const std::string& path, uint32_t attribs) {
  const std::wstring wide = ApiPath(path);
  const DWORD current = GetFileAttributesW(wide.c_str());
  if (current == INVALID_FILE_ATTRIBUTES) return LastError();
  constexpr DWORD settable =
      FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  // Set even when the bits look right already: Wine answers a path query for a dot name
  // with the hidden bit it has not stored, and a query through a handle without it.
  const DWORD wanted = (current & ~settable) | (attribs & settable);
  // Only these bits and the archive bit may be given back; the others are kept by the
  // system (a folder's, a reparse point's).
  const DWORD given =
      wanted & (settable | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
  if (!SetFileAttributesW(wide.c_str(), given != 0 ? given : FILE_ATTRIBUTE_NORMAL)) {
    return LastError();
  }
  return {};
}

OsError Win32Os::ReadFile(const std::string& path, std::string& data) {
  Handle h(OpenPath(ApiPath(path), GENERIC_READ, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN));
  if (!h.valid()) {
    const OsError error = LastError();
    // A folder cannot be opened as a file: say so as read(2) does.
    if (error.code == EACCES) {
      const DWORD attribs = GetFileAttributesW(ApiPath(path).c_str());
      if (attribs != INVALID_FILE_ATTRIBUTES && (attribs & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return OsError{EISDIR};
      }
    }
    return error;
  }
  data.clear();
  LARGE_INTEGER size{};
  if (GetFileSizeEx(h.get(), &size) && size.QuadPart > 0) {
    data.reserve(static_cast<size_t>(size.QuadPart));
  }
  std::vector<char> buffer(1 << 16);
  while (true) {
    DWORD n = 0;
    if (!::ReadFile(h.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &n, nullptr)) {
      if (GetLastError() == ERROR_HANDLE_EOF) break;
      return LastError();
    }
    if (n == 0) break;
    data.append(buffer.data(), n);
  }
  return {};
}

OsError Win32Os::ReadFileAt(const std::string& path, int64_t offset, size_t size,
                            std::string& data) {
  data.clear();
  Handle h(OpenPath(ApiPath(path), GENERIC_READ, OPEN_EXISTING));
  if (!h.valid()) return LastError();
  LARGE_INTEGER position{};
  position.QuadPart = offset;
  if (!SetFilePointerEx(h.get(), position, nullptr, FILE_BEGIN)) return LastError();
  data.resize(size);
  size_t got = 0;
  const OsError error = ReadFull(h.get(), data.data(), size, got);
  data.resize(!error.ok() ? 0 : got);
  return error;
}

OsError Win32Os::CopyContents(const std::string& src, const std::string& dst, bool& sourceFailed) {
  sourceFailed = true;
  const std::wstring from = ApiPath(src);
  Handle in(OpenPath(from, GENERIC_READ, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN));
  if (!in.valid()) {
    const OsError error = LastError();
    const DWORD attribs = GetFileAttributesW(from.c_str());
    if (attribs != INVALID_FILE_ATTRIBUTES && (attribs & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      return OsError{EISDIR};
    }
    return error;
  }
  FileStat srcStat;
  if (const OsError error = StatHandle(in.get(), srcStat); !error.ok()) return error;
  if (srcStat.isDir()) return OsError{EISDIR};

  sourceFailed = false;
  const std::wstring to = ApiPath(dst);
  FileStat dstStat;
  bool existed = false;
  {
    Handle target(OpenEntry(to, FILE_READ_ATTRIBUTES));
    if (target.valid() && StatHandle(target.get(), dstStat).ok()) existed = true;
  }
  // An existing target is replaced only by a complete copy: the bytes go to a temporary
  // file beside it that is moved over it at the end.
  std::wstring written = to;
  if (existed) {
    if (dstStat.sameFileAs(srcStat)) return OsError{EBUSY};  // one file under two names
    if (dstStat.isDir()) return OsError{EISDIR};
    const std::string target = WideToUtf8(to);
    written = Utf8ToWide(ParentOf(target) +
                         TempNameBeside(NameOf(target), ProcessId(), ++tempCounter_, ".copy"));
  }
  // A new file is written under its name: a process killed part-way leaves a half copy
  // there, which the journal of the operation shows to be its own.
  Handle out(OpenPath(written, GENERIC_WRITE, CREATE_NEW, FILE_FLAG_SEQUENTIAL_SCAN));
  if (!out.valid()) return LastError();

  OsError error;
  if (srcStat.size > 0) {
    // The final size up front lets the file system place the copy in one piece.
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = srcStat.size;
    SetFileInformationByHandle(out.get(), FileEndOfFileInfo, &end, sizeof end);
  }
  std::vector<char> buffer(1 << 20);
  int64_t copied = 0;
  while (error.ok()) {
    size_t got = 0;
    error = ReadFull(in.get(), buffer.data(), buffer.size(), got);
    if (!error.ok() || got == 0) break;
    error = WriteAll(out.get(), buffer.data(), got);
    copied += static_cast<int64_t>(got);
  }
  if (error.ok() && copied != srcStat.size) {
    // The file shrank while it was read: the size set above is cut back to the bytes.
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = copied;
    if (!SetFileInformationByHandle(out.get(), FileEndOfFileInfo, &end, sizeof end)) {
      error = LastError();
    }
  }
  in.Close();
  if (error.ok()) {
    // The copy carries the source's last-write time.
    const FILETIME time = NsToFileTime(srcStat.mtimeNs);
    if (!SetFileTime(out.get(), nullptr, nullptr, &time)) error = LastError();
  }
  if (!out.Close() && error.ok()) error = LastError();
  if (error.ok() && written != to &&
      !MoveFileExW(written.c_str(), to.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    error = LastError();
    DWORD previous = 0;
    if (error.code == EACCES && ClearReadOnly(to, previous)) {
      if (MoveFileExW(written.c_str(), to.c_str(),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        error = OsError{};
      } else {
        SetFileAttributesW(to.c_str(), previous);
      }
    }
  }
  if (!error.ok()) {
    // A half-written copy must not pass for a good one.
    ::DeleteFileW(written.c_str());
    return error;
  }
  return {};
}

OsError Win32Os::SameContents(const std::string& a, const std::string& b, bool& same) {
  same = false;
  Handle fa(OpenPath(ApiPath(a), GENERIC_READ, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN));
  if (!fa.valid()) return LastError();
  Handle fb(OpenPath(ApiPath(b), GENERIC_READ, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN));
  if (!fb.valid()) return LastError();
  std::vector<char> bufA(1 << 16);
  std::vector<char> bufB(1 << 16);
  while (true) {
    size_t gotA = 0;
    size_t gotB = 0;
    OsError error = ReadFull(fa.get(), bufA.data(), bufA.size(), gotA);
    if (error.ok()) error = ReadFull(fb.get(), bufB.data(), bufB.size(), gotB);
    if (!error.ok()) return error;
    if (gotA != gotB || std::memcmp(bufA.data(), bufB.data(), gotA) != 0) return {};
    if (gotA == 0) {
      same = true;
      return {};
    }
  }
}

OsError Win32Os::CreateNewFile(const std::string& path, const std::string& data) {
  const std::wstring wide = ApiPath(path);
  Handle h(OpenPath(wide, GENERIC_WRITE, CREATE_NEW));
  if (!h.valid()) return LastError();
  OsError error = WriteAll(h.get(), data.data(), data.size());
  if (!h.Close() && error.ok()) error = LastError();
  if (!error.ok()) {
    ::DeleteFileW(wide.c_str());
    return error;
  }
  return {};
}

OsError Win32Os::ReplaceWith(const std::string& path, const std::string& data, bool durable) {
  const std::wstring target = ApiPath(path);
  const std::string targetText = WideToUtf8(target);
  const std::string folder = ParentOf(targetText);
  const std::string name = NameOf(targetText);
  const DWORD old = GetFileAttributesW(target.c_str());
  const bool existed = old != INVALID_FILE_ATTRIBUTES;
  if (existed && (old & FILE_ATTRIBUTE_DIRECTORY) != 0) return OsError{EISDIR};

  std::wstring temp;
  Handle h;
  for (int attempt = 0; attempt < 100 && !h.valid(); ++attempt) {
    temp = Utf8ToWide(folder + TempNameBeside(name, ProcessId(), ++tempCounter_, ".tmp"));
    h.Reset(OpenPath(temp, GENERIC_WRITE, CREATE_NEW));
    if (!h.valid() && GetLastError() != ERROR_FILE_EXISTS &&
        GetLastError() != ERROR_ALREADY_EXISTS) {
      return LastError();
    }
  }
  if (!h.valid()) return OsError{EEXIST};

  OsError error = WriteAll(h.get(), data.data(), data.size());
  if (error.ok() && durable && !FlushFileBuffers(h.get())) error = LastError();
  if (!h.Close() && error.ok()) error = LastError();
  // The new file keeps the old one's hidden, system and read-only bits, as the POSIX
  // layer keeps its mode. A read-only file is replaced only with the bit cleared.
  constexpr DWORD kept = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  if (error.ok() && existed && (old & FILE_ATTRIBUTE_READONLY) != 0 &&
      !SetFileAttributesW(target.c_str(), old & ~FILE_ATTRIBUTE_READONLY)) {
    error = LastError();
  }
  const DWORD moveFlags = MOVEFILE_REPLACE_EXISTING | (durable ? MOVEFILE_WRITE_THROUGH : DWORD{0});
  if (error.ok() && !MoveFileExW(temp.c_str(), target.c_str(), moveFlags)) {
    error = LastError();
    if (existed && (old & FILE_ATTRIBUTE_READONLY) != 0) SetFileAttributesW(target.c_str(), old);
  }
  if (!error.ok()) {
    ::DeleteFileW(temp.c_str());
    return error;
  }
  if (existed && (old & kept) != 0) {
    const DWORD now = GetFileAttributesW(target.c_str());
    if (now != INVALID_FILE_ATTRIBUTES)
      SetFileAttributesW(target.c_str(), (now & ~kept) | (old & kept));
  }
  if (!durable) return {};
  // The move was written through; the folder's flush makes the name durable elsewhere.
  return FlushFolder(folder);
}

OsError Win32Os::WriteFileAtomic(const std::string& path, const std::string& data) {
  return ReplaceWith(path, data, true);
}

OsError Win32Os::WriteFileUnflushed(const std::string& path, const std::string& data) {
  return ReplaceWith(path, data, false);
}

OsError Win32Os::AppendFile(const std::string& path, const std::string& data) {
  Handle h(OpenPath(ApiPath(path), FILE_APPEND_DATA | SYNCHRONIZE, OPEN_ALWAYS));
  if (!h.valid()) return LastError();
  OsError error = WriteAll(h.get(), data.data(), data.size());
  if (!h.Close() && error.ok()) error = LastError();
  return error;
}

OsError Win32Os::OverwriteFileAt(const std::string& path, int64_t offset,
                                 const std::string& data) {
  Handle h(OpenPath(ApiPath(path), GENERIC_WRITE, OPEN_EXISTING));
  if (!h.valid()) return LastError();
  LARGE_INTEGER at;
  at.QuadPart = offset;
  OsError error;
  if (!SetFilePointerEx(h.get(), at, nullptr, FILE_BEGIN)) error = LastError();
  if (error.ok()) error = WriteAll(h.get(), data.data(), data.size());
  if (error.ok() && !FlushFileBuffers(h.get())) error = LastError();
  if (!h.Close() && error.ok()) error = LastError();
  return error;
}

// --- durability and locking ------------------------------------------------------------

OsError Win32Os::FlushFolder(const std::string& path) {
  const std::wstring wide = ApiPath(path.empty() ? std::string(".") : path);
  const DWORD attribs = GetFileAttributesW(wide.c_str());
  if (attribs == INVALID_FILE_ATTRIBUTES) return LastError();
  if ((attribs & FILE_ATTRIBUTE_DIRECTORY) == 0) return OsError{ENOTDIR};
  // NTFS journals its names, and every rename here is written through; flushing the folder
  // also pushes out what other calls left in the cache. File systems (and Wine) that
  // cannot flush a folder handle have nothing more to offer: that is not an error.
  Handle h(CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, ShareAll, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (h.valid()) FlushFileBuffers(h.get());
  return {};
}

OsError Win32Os::FlushFiles(const std::vector<std::string>& paths, std::string& failed) {
  for (const std::string& path : paths) {
    Handle h(OpenPath(ApiPath(path), GENERIC_WRITE, OPEN_EXISTING));
    OsError error;
    if (!h.valid()) {
      error = LastError();
    } else {
      if (!FlushFileBuffers(h.get())) error = LastError();
      if (!h.Close() && error.ok()) error = LastError();
    }
    if (!error.ok()) {
      failed = path;
      return error;
    }
  }
  return {};
}

OsError Win32Os::TryLockFile(const std::string& path, intptr_t& handle) {
  handle = -1;
  Handle h(OpenPath(ApiPath(path), GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS));
  if (!h.valid()) return LastError();
  // The lock belongs to the handle: a second open in this process is refused as well,
  // and the system releases it when the process ends.
  OVERLAPPED whole{};
  if (!LockFileEx(h.get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD,
                  MAXDWORD, &whole)) {
    const DWORD code = GetLastError();
    return OsError{code == ERROR_LOCK_VIOLATION || code == ERROR_IO_PENDING ? EWOULDBLOCK
                                                                            : ErrnoFromWin32(code)};
  }
  handle = reinterpret_cast<intptr_t>(h.release());
  return {};
}

void Win32Os::UnlockFile(intptr_t handle) {
  if (handle == -1 || handle == 0) return;
  HANDLE h = reinterpret_cast<HANDLE>(handle);
  OVERLAPPED whole{};
  ::UnlockFileEx(h, 0, MAXDWORD, MAXDWORD, &whole);
  CloseHandle(h);
}

// --- environment -----------------------------------------------------------------------

std::string Win32Os::CurrentDir() {
  const DWORD size = GetCurrentDirectoryW(0, nullptr);
  if (size == 0) return std::string();
  std::wstring buffer(size, L'\0');
  const DWORD length = GetCurrentDirectoryW(size, buffer.data());
  buffer.resize(length);
  return WideToUtf8(StripApiPrefix(buffer));
}

std::string Win32Os::TempFolder() {
  wchar_t buffer[MAX_PATH + 2];
  const DWORD length = GetTempPathW(MAX_PATH + 2, buffer);
  std::wstring folder(buffer, length);
  while (folder.size() > 3 && IsDelim(folder.back())) folder.pop_back();
  return WideToUtf8(folder);
}

OsError Win32Os::FreeSpace(const std::string& path, int64_t& bytes) {
  ULARGE_INTEGER available{};
  std::wstring wide = ApiPath(path);
  const DWORD attribs = GetFileAttributesW(wide.c_str());
  if (attribs == INVALID_FILE_ATTRIBUTES) return LastError();
  // The call takes a folder: a file's own folder answers for it.
  if ((attribs & FILE_ATTRIBUTE_DIRECTORY) == 0) wide = ApiPath(ParentOf(WideToUtf8(wide)));
  if (wide.back() != L'\\') wide += L'\\';
  // The bytes left to this user, which quotas may make fewer than the disk's.
  if (!GetDiskFreeSpaceExW(wide.c_str(), &available, nullptr, nullptr)) return LastError();
  bytes = available.QuadPart > static_cast<uint64_t>(INT64_MAX)
              ? INT64_MAX
              : static_cast<int64_t>(available.QuadPart);
  return {};
}

int64_t Win32Os::NowUtcNs() {
  FILETIME now;
  GetSystemTimePreciseAsFileTime(&now);
  return FileTimeToNs(now);
}

uint32_t Win32Os::ProcessId() { return static_cast<uint32_t>(GetCurrentProcessId()); }

bool Win32Os::ProcessRunning(uint32_t pid) {
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  // A process of another user may be there without this one being allowed to look.
  if (process == nullptr) return GetLastError() == ERROR_ACCESS_DENIED;
  DWORD code = 0;
  const bool running = GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
  CloseHandle(process);
  return running;
}

void Win32Os::OpenInFileBrowser(const std::string& path) {
  const std::wstring folder = StripApiPrefix(ApiPath(path));
  ShellExecuteW(nullptr, L"open", folder.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

bool IsConsole(DWORD which) {
  DWORD mode = 0;
  // GetConsoleMode answers only for a console; a pipe, a file or NUL is none.
  return GetConsoleMode(GetStdHandle(which), &mode) != 0;
}

}  // namespace

OsLayer& PlatformOsLayer() {
  static Win32Os layer;
  return layer;
}

bool StdinIsTerminal() { return IsConsole(STD_INPUT_HANDLE); }

bool StderrIsTerminal() { return IsConsole(STD_ERROR_HANDLE); }
