#include "support/archive_reader.h"

#include <archive.h>
#include <archive_entry.h>
#ifndef _WIN32
#include <locale.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <utility>

#include "support/errors.h"
#include "support/os.h"
#include "support/utf8.h"

struct ArchiveReader::Source {
  std::string path;
  int64_t size = 0;
  int64_t offset = 0;    // where the next read starts
  int64_t consumed = 0;  // bytes handed to libarchive so far, re-reads included
  std::string block;
  // The disk's own reason for a failed read: the format's reader reports only what it
  // makes of the missing bytes ("truncated").
  std::string failure;
};

namespace {

using Source = ArchiveReader::Source;

la_ssize_t ReadBlock(struct archive* a, void* data, const void** buffer) {
  Source& source = *static_cast<Source*>(data);
  const OsError error =
      Os().ReadFileAt(source.path, source.offset, ArchiveReader::BlockSize, source.block);
  if (!error.ok()) {
    source.failure = error.Message();
    archive_set_error(a, error.code, "%s", source.failure.c_str());
    return -1;
  }
  source.offset += static_cast<int64_t>(source.block.size());
  source.consumed += static_cast<int64_t>(source.block.size());
  *buffer = source.block.data();
  return static_cast<la_ssize_t>(source.block.size());
}

la_int64_t SkipBytes(struct archive*, void* data, la_int64_t request) {
  Source& source = *static_cast<Source*>(data);
  const int64_t skipped = std::clamp<int64_t>(source.size - source.offset, 0, request);
  source.offset += skipped;
  return skipped;
}

la_int64_t SeekTo(struct archive* a, void* data, la_int64_t offset, int whence) {
  Source& source = *static_cast<Source*>(data);
  int64_t target = offset;
  if (whence == SEEK_CUR) target += source.offset;
  if (whence == SEEK_END) target += source.size;
  if (target < 0) {
    archive_set_error(a, EINVAL, "a seek before the start of the file");
    return ARCHIVE_FATAL;
  }
  source.offset = target;
  return target;
}

// libarchive converts names through the character set of the calling thread's locale,
// and in the "C" locale of a program that never chose one it drops every name that is not
// ASCII. The reader's calls run in a UTF-8 locale of the thread's own instead, which
// leaves the process's locale alone.
class Utf8Locale {
 public:
#ifndef _WIN32
  explicit Utf8Locale(void* locale)
      : previous_(locale != nullptr ? uselocale(static_cast<locale_t>(locale)) : nullptr) {}
  ~Utf8Locale() {
    if (previous_ != nullptr) uselocale(previous_);
  }

 private:
  locale_t previous_;
#else
  explicit Utf8Locale(void*) {}
#endif
};

void* NewUtf8Locale() {
#ifndef _WIN32
  for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"}) {
    if (locale_t locale = newlocale(LC_CTYPE_MASK, name, static_cast<locale_t>(nullptr))) {
      return locale;
    }
  }
#endif
  return nullptr;
}

bool IsUtf8(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    char32_t cp = 0;
    const size_t length = DecodeUtf8(text, i, cp);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

}  // namespace

bool ArchivesSupported() { return true; }

ArchiveReader::ArchiveReader(std::string path)
    : source_(std::make_unique<Source>()), locale_(NewUtf8Locale()) {
  source_->path = std::move(path);
}

ArchiveReader::~ArchiveReader() {
  if (archive_ != nullptr) {
    Utf8Locale scope(locale_);
    archive_read_free(archive_);
  }
#ifndef _WIN32
  if (locale_ != nullptr) freelocale(static_cast<locale_t>(locale_));
#endif
}

bool ArchiveReader::Open(std::string& error) {
  FileStat st;
  if (const OsError e = Os().Stat(source_->path, st); !e.ok()) {
    error = e.Message();
    return false;
  }
  if (st.isDir()) {
    error = "it is a folder";
    return false;
  }
  source_->size = st.size;

  Utf8Locale scope(locale_);
  archive_ = archive_read_new();
  if (archive_ == nullptr) {
    error = "out of memory";
    return false;
  }
  // Each filter is built into Debian's libarchive; where one is not, libarchive would run
  // an outside program of that name, which is as safe as the library.
  archive_read_support_filter_gzip(archive_);
  archive_read_support_filter_bzip2(archive_);
  archive_read_support_filter_xz(archive_);
  archive_read_support_filter_lzma(archive_);
  archive_read_support_filter_zstd(archive_);
  archive_read_support_filter_lz4(archive_);
  archive_read_support_format_zip(archive_);
  archive_read_support_format_7zip(archive_);
  archive_read_support_format_rar(archive_);
  archive_read_support_format_rar5(archive_);
  archive_read_support_format_tar(archive_);

  archive_read_set_callback_data(archive_, source_.get());
  archive_read_set_read_callback(archive_, ReadBlock);
  archive_read_set_skip_callback(archive_, SkipBytes);
  // zip and 7z keep their table of contents at the end of the file.
  archive_read_set_seek_callback(archive_, SeekTo);
  if (archive_read_open1(archive_) < ARCHIVE_WARN) {
    const char* reason = archive_error_string(archive_);
    error = !source_->failure.empty() ? source_->failure
            : reason != nullptr       ? reason
                                      : "not an archive of a known format";
    return false;
  }
  return true;
}

void ArchiveReader::Fail(const std::string& what) const {
  const char* reason = archive_error_string(archive_);
  throw EFileError("Cannot read the archive \"" + source_->path + "\"" + what + ": " +
                   (!source_->failure.empty() ? source_->failure
                    : reason != nullptr       ? std::string(reason)
                                              : std::string("it is damaged")) +
                   ".");
}

ArchiveReader::Step ArchiveReader::Next(ArchiveEntry& entry) {
  Utf8Locale scope(locale_);
  struct archive_entry* header = nullptr;
  const int rc = archive_read_next_header(archive_, &header);
  if (rc == ARCHIVE_EOF) return Step::End;
  if (rc != ARCHIVE_OK && rc != ARCHIVE_WARN) {
    // 7z and rar can encrypt the list of names as well: no header can be read then.
    if (archive_read_has_encrypted_entries(archive_) > 0) return Step::Encrypted;
    Fail("");
  }

  entry = ArchiveEntry();
  current_.clear();
  // A name that cannot be converted to UTF-8 (no character set recorded, an old zip) is
  // kept as stored, for the caller to judge.
  if (const char* utf8 = archive_entry_pathname_utf8(header)) {
    entry.path = utf8;
  } else if (const char* raw = archive_entry_pathname(header)) {
    entry.path = raw;
    entry.pathIsUtf8 = IsUtf8(entry.path);
  } else {
    entry.pathIsUtf8 = false;
  }
  current_ = entry.path;

  if (archive_entry_hardlink(header) != nullptr) {
    entry.kind = ArchiveEntry::Kind::HardLink;
  } else {
    switch (archive_entry_filetype(header)) {
      case AE_IFREG:
        entry.kind = ArchiveEntry::Kind::File;
        break;
      case AE_IFDIR:
        entry.kind = ArchiveEntry::Kind::Folder;
        break;
      case AE_IFLNK:
        entry.kind = ArchiveEntry::Kind::SymLink;
        break;
      default:
        entry.kind = ArchiveEntry::Kind::Other;
        break;
    }
  }
  if (archive_entry_size_is_set(header)) entry.size = archive_entry_size(header);
  if (archive_entry_mtime_is_set(header)) {
    entry.hasMtime = true;
    entry.mtimeNs = static_cast<int64_t>(archive_entry_mtime(header)) * 1'000'000'000 +
                    archive_entry_mtime_nsec(header);
  }
  entry.encrypted = archive_entry_is_encrypted(header) != 0;
  return Step::Entry;
}

size_t ArchiveReader::ReadData(char* buffer, size_t size) {
  Utf8Locale scope(locale_);
  const la_ssize_t n = archive_read_data(archive_, buffer, size);
  if (n < 0) Fail(" at \"" + current_ + "\"");
  return static_cast<size_t>(n);
}

int64_t ArchiveReader::BytesRead() const { return source_->consumed; }

int64_t ArchiveReader::Size() const { return source_->size; }

std::string ArchiveReader::FormatName() const {
  const char* name = archive_ != nullptr ? archive_format_name(archive_) : nullptr;
  return name != nullptr ? name : std::string();
}
