// The OS layer: every read or change of the disk goes through here.
//
// Paths are UTF-8 strings with the native delimiter. The POSIX implementation gives the
// engine the behaviour of the file system it was designed for:
//  - a path component that does not exist as written is looked up without regard to
//    letter case in its parent folder; new components keep the case given;
//  - attribute bits as on Windows (see FileAttr below);
//  - hidden = a name starting with "." or the hidden bit in the "user.DOSATTRIB"
//    extended attribute (as Samba and Wine store it);
//  - symbolic links are never followed out of a tree when listing or deleting.
//
// Tests replace the current layer (SetOs) or wrap it to make its N-th call fail.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Windows attribute bits, as the engine tests them.
namespace FileAttr {
constexpr uint32_t ReadOnly = 0x01;
constexpr uint32_t Hidden = 0x02;
constexpr uint32_t System = 0x04;
constexpr uint32_t VolumeLabel = 0x08;
constexpr uint32_t Directory = 0x10;
constexpr uint32_t Archive = 0x20;
constexpr uint32_t Device = 0x40;  // neither file, folder nor link: a FIFO, socket or device
constexpr uint32_t Normal = 0x80;
constexpr uint32_t ReparsePoint = 0x400;  // a symbolic link
}  // namespace FileAttr

// The outcome of one OS call: 0 or an errno value.
struct OsError {
  int code = 0;
  bool ok() const { return code == 0; }
  std::string Message() const;  // the system's text for code
};

// How much a listing tells of each plain file. Folders, links and other entries come
// with all their facts whatever is asked.
enum class ListFacts : uint8_t {
  All,
  // No Hidden or System bit (a dot name is still hidden): can spare a call per file.
  NoDosBits,
  // Nor the size, time or read-only bit: a plain file's kind and identity as its folder
  // lists them, with size -1. Can spare the look at each file itself. The identities are
  // the files' own: a listing that tells other numbers (as some file systems' do) is not
  // used for them.
  Identity,
};

struct FileStat {
  std::string name;      // the entry's name as stored on disk (listing) or resolved path (Stat)
  uint32_t attribs = 0;  // FileAttr bits
  int64_t size = 0;      // bytes; 0 for folders; -1 when not read (ListFacts::Identity)
  int64_t mtimeNs = 0;   // last-write time, nanoseconds since 1970-01-01 UTC
  uint64_t volume = 0;   // the file system that holds the entry
  uint64_t fileId = 0;   // the file's identity on that file system (hard links share it)
  bool isDir() const { return (attribs & FileAttr::Directory) != 0; }
  bool isLink() const { return (attribs & FileAttr::ReparsePoint) != 0; }
  // A plain file: no folder, link, FIFO, socket or device.
  bool isRegular() const {
    return (attribs & (FileAttr::Directory | FileAttr::ReparsePoint | FileAttr::Device)) == 0;
  }
  // The same file under two names (a hard link), as far as the layer can tell.
  bool sameFileAs(const FileStat& other) const {
    return fileId != 0 && fileId == other.fileId && volume == other.volume;
  }
};

class OsLayer {
 public:
  virtual ~OsLayer() = default;

  // --- queries -----------------------------------------------------------------
  // The path as it is on disk: each component that does not exist as written is
  // replaced by the one entry of its parent that matches it without regard to case.
  // Components that do not exist at all are kept as given.
  virtual std::string Resolve(const std::string& path) = 0;
  // Facts of one path (not following a final symbolic link). Fails with ENOENT.
  virtual OsError Stat(const std::string& path, FileStat& out) = 0;
  // Stat for a caller that never asks whether a plain file is hidden or system: for a file
  // those bits may be left out (a dot name is still hidden), which can spare a call. Kind,
  // size, time and identity are as Stat gives them.
  virtual OsError StatFacts(const std::string& path, FileStat& out) { return Stat(path, out); }
  // Whether path exists, as Stat would answer, with only the kind of entry: kind holds
  // Directory and ReparsePoint as Stat gives them. Cheaper than Stat where attributes and
  // times do not matter (no attributes are read).
  virtual OsError Probe(const std::string& path, uint32_t& kind) {
    FileStat st;
    const OsError error = Stat(path, st);
    kind = !error.ok() ? 0 : st.attribs & (FileAttr::Directory | FileAttr::ReparsePoint);
    return error;
  }
  // The canonical absolute path of path, every link on the way followed.
  virtual OsError RealPath(const std::string& path, std::string& out) = 0;
  // The entries of a folder in the platform's enumeration order, "." and ".." left
  // out, each with its facts. A symbolic link is reported with ReparsePoint (plus
  // Directory when it points to a folder) and is never entered by callers.
  virtual OsError ListDir(const std::string& dir, std::vector<FileStat>& out) = 0;
  // ListDir for a caller that needs less of each plain file: what facts leaves out may be
  // missing (see ListFacts). A layer may always tell more.
  virtual OsError ListDirFor(const std::string& dir, std::vector<FileStat>& out, ListFacts facts) {
    (void)facts;
    return ListDir(dir, out);
  }
  // Whether a folder holds any entry at all; stops at the first one.
  virtual OsError HasEntries(const std::string& dir, bool& any) {
    std::vector<FileStat> entries;
    const OsError error = ListDir(dir, entries);
    any = !entries.empty();
    return error;
  }

  // --- folders -------------------------------------------------------------------
  virtual OsError CreateDir(const std::string& path) = 0;  // one level; EEXIST if present
  virtual OsError RemoveDir(const std::string& path) = 0;  // only an empty folder

  // --- files ---------------------------------------------------------------------
  virtual OsError DeleteFile(const std::string& path) = 0;  // a file or a symbolic link
  // Rename within one file system. replace=false fails with EEXIST when dst exists.
  // Fails with EXDEV across file systems; the caller then copies.
  virtual OsError Rename(const std::string& src, const std::string& dst, bool replace) = 0;
  virtual OsError HardLink(const std::string& existing, const std::string& newName) = 0;
  virtual OsError SetModTime(const std::string& path, int64_t mtimeNs) = 0;
  // Sets ReadOnly, Hidden and System as given; other bits are ignored.
  virtual OsError SetAttribs(const std::string& path, uint32_t attribs) = 0;

  // Up to size bytes of the file from offset on (fewer at its end): a file too large to
  // read whole, such as an archive being unpacked, is read a block at a time.
  virtual OsError ReadFileAt(const std::string& path, int64_t offset, size_t size,
                             std::string& data) = 0;

  // Whole-file reads and writes. CopyContents gives the target the source's bytes and
  // last-write time; it fails with sourceFailed telling which side could not be opened
  // (source) or created (target). An existing target is replaced only by a complete copy.
  virtual OsError ReadFile(const std::string& path, std::string& data) = 0;
  virtual OsError CopyContents(const std::string& src, const std::string& dst,
                               bool& sourceFailed) = 0;
  // Whether two files hold the same bytes; read side by side, never whole into memory.
  virtual OsError SameContents(const std::string& a, const std::string& b, bool& same) = 0;
  // Creates a new file exclusively (EEXIST if present) holding data.
  virtual OsError CreateNewFile(const std::string& path, const std::string& data) = 0;
  // Replaces path atomically and durably: data goes to a temporary file in the same
  // folder, which is flushed and renamed over path, and the folder is flushed. On
  // failure the old file is untouched.
  virtual OsError WriteFileAtomic(const std::string& path, const std::string& data) = 0;
  // Replaces path atomically as WriteFileAtomic does, but flushes nothing: after a power
  // cut the old file, no file or a file without its bytes may stand there. For a file
  // whose bytes are kept durably elsewhere until FlushFiles and FlushFolder have run.
  virtual OsError WriteFileUnflushed(const std::string& path, const std::string& data) = 0;
  // Appends data, creating the file when missing (the folder is not created).
  virtual OsError AppendFile(const std::string& path, const std::string& data) = 0;
  // Writes data into the existing file at offset (the file grows when data runs past its
  // end) and makes the written bytes and the file's size durable before returning. The
  // file's name is left as it is: no folder flush is needed. ENOENT when it is missing.
  virtual OsError OverwriteFileAt(const std::string& path, int64_t offset,
                                  const std::string& data) = 0;

  // --- durability and locking -----------------------------------------------------
  // Makes the names created, renamed or removed in a folder durable.
  virtual OsError FlushFolder(const std::string& path) = 0;
  // Makes the bytes and size of each file durable (their names need FlushFolder). On
  // failure, failed names a file that could not be flushed.
  virtual OsError FlushFiles(const std::vector<std::string>& paths, std::string& failed) = 0;
  // Takes an exclusive lock on the file at path (created when missing) without waiting:
  // fails with EWOULDBLOCK while another holder has it. The OS releases the lock when
  // the process ends, however it ends.
  virtual OsError TryLockFile(const std::string& path, intptr_t& handle) = 0;
  virtual void UnlockFile(intptr_t handle) = 0;

  // --- environment ---------------------------------------------------------------
  virtual std::string CurrentDir() = 0;
  virtual std::string TempFolder() = 0;
  // The bytes this user may still write on the file system that holds path.
  virtual OsError FreeSpace(const std::string& path, int64_t& bytes) = 0;
  virtual int64_t NowUtcNs() = 0;
  virtual uint32_t ProcessId() = 0;
  // Whether a process of this id is running (a stale temporary file names a dead one).
  virtual bool ProcessRunning(uint32_t pid) = 0;
  // Opens a folder in the desktop's file browser; the outcome is not examined.
  virtual void OpenInFileBrowser(const std::string& path) = 0;

  // --- name lookups ----------------------------------------------------------------
  // While held (calls nest), a folder's names, once checked against the disk, are
  // trusted until the hold ends: one operation resolves each folder once instead of once
  // per file. Changes this layer makes are followed; a name another program gives a file
  // meanwhile in another letter case may go unseen until then. A layer without such
  // memory ignores it.
  virtual void HoldNames(bool hold) { (void)hold; }
};

// The layer in use. The POSIX layer is used until SetOs installs another one.
OsLayer& Os();
// Installs layer (not owned; nullptr restores the default). Returns the previous one.
OsLayer* SetOs(OsLayer* layer);
// The platform's own layer, for wrappers that forward to it.
OsLayer& NativeOs();

// The temporary files the layer makes beside a file it writes (a copy that replaces a
// file, an atomic replacement): "." + name + "." + pid + "-" + n + ext. A process killed
// part-way leaves such a file; IsTempNameOf tells whether name is one of process pid's.
std::string TempNameBeside(const std::string& name, uint32_t pid, unsigned n, const char* ext);
bool IsTempNameOf(const std::string& name, uint32_t pid);
// The name of the file such a temporary file was to become, and the process that made it.
bool SplitTempName(const std::string& name, std::string& base, uint32_t& pid);

// True when the process's standard input is a terminal (a person may answer questions).
bool StdinIsTerminal();
// True when the process's standard error is a terminal (a progress line can be redrawn).
bool StderrIsTerminal();

// RAII: holds the names of the current layer for the lifetime of the object.
class HeldNames {
 public:
  HeldNames() : layer_(Os()) { layer_.HoldNames(true); }
  ~HeldNames() { layer_.HoldNames(false); }
  HeldNames(const HeldNames&) = delete;
  HeldNames& operator=(const HeldNames&) = delete;

 private:
  OsLayer& layer_;
};

// RAII: installs a layer for the lifetime of the object.
class ScopedOs {
 public:
  explicit ScopedOs(OsLayer& layer) : previous_(SetOs(&layer)) {}
  ~ScopedOs() { SetOs(previous_); }
  ScopedOs(const ScopedOs&) = delete;
  ScopedOs& operator=(const ScopedOs&) = delete;

 private:
  OsLayer* previous_;
};
