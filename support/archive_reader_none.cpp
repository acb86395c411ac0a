// The archive reader of a build without libarchive: mods are added from folders only.
#include "support/archive_reader.h"

#include "support/errors.h"

bool ArchivesSupported() { return false; }

struct ArchiveReader::Source {};

ArchiveReader::ArchiveReader(std::string /*path*/) {}

ArchiveReader::~ArchiveReader() = default;

bool ArchiveReader::Open(std::string& error) {
  error = "archives are not supported in this build";
  return false;
}

ArchiveReader::Step ArchiveReader::Next(ArchiveEntry& /*entry*/) {
  Fail("archives are not supported in this build");
}

size_t ArchiveReader::ReadData(char* /*buffer*/, size_t /*size*/) {
  Fail("archives are not supported in this build");
}

int64_t ArchiveReader::BytesRead() const { return 0; }

int64_t ArchiveReader::Size() const { return 0; }

std::string ArchiveReader::FormatName() const { return std::string(); }

void ArchiveReader::Fail(const std::string& what) const { throw EFileError(what); }
