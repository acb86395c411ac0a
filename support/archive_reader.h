// Reading an archive entry by entry, with libarchive, through the OS layer.
//
// Only the formats mods come in are read: zip, 7z, rar (v4 and v5) and tar, the last with
// gzip, bzip2, xz, lzma, zstd or lz4 compression. Formats whose entries name other files
// on the disk (mtree) are never enabled.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

struct ArchiveEntry {
  enum class Kind { File, Folder, SymLink, HardLink, Other };
  std::string path;         // as stored, UTF-8 when it could be decoded
  bool pathIsUtf8 = true;   // false: path holds bytes in an unknown character set
  Kind kind = Kind::Other;  // Other: a FIFO, device or socket
  int64_t size = -1;        // the declared size; -1 when the header does not say
  int64_t mtimeNs = 0;
  bool hasMtime = false;
  bool encrypted = false;  // its data (or its name) needs a password
};

// False in a build without libarchive, which adds mods from folders only: there Open
// refuses every file.
bool ArchivesSupported();

class ArchiveReader {
 public:
  // The read size: the granularity of BytesRead.
  static constexpr size_t BlockSize = 128 * 1024;

  explicit ArchiveReader(std::string path);
  ~ArchiveReader();
  ArchiveReader(const ArchiveReader&) = delete;
  ArchiveReader& operator=(const ArchiveReader&) = delete;

  // Opens the archive and recognises its format. False with the reason in error when the
  // file cannot be read or is not an archive of a format read here.
  bool Open(std::string& error);

  enum class Step { Entry, End, Encrypted };
  // The next entry's header into entry; End after the last; Encrypted when the archive's
  // table of contents itself needs a password. Throws EFileError when the archive is
  // damaged or cannot be read.
  Step Next(ArchiveEntry& entry);
  // Up to size bytes of the current entry's data; 0 at its end. Throws EFileError.
  size_t ReadData(char* buffer, size_t size);

  int64_t BytesRead() const;  // bytes of the archive file read so far
  int64_t Size() const;       // the archive file's size
  std::string FormatName() const;

  struct Source;  // the file as libarchive's callbacks see it

 private:
  [[noreturn]] void Fail(const std::string& what) const;

  std::unique_ptr<Source> source_;
  struct archive* archive_ = nullptr;
  void* locale_ = nullptr;  // the UTF-8 locale libarchive's calls run in; null: none
  std::string current_;     // the current entry's name, for messages
};
