// The settings file: an INI file held whole in memory and written back on release.
//
// Reading: a byte-order mark selects UTF-8 or UTF-16, else the ANSI code page; lines are
// trimmed; empty lines and ";" comments are dropped; "[name]" starts a section; other
// lines belong to the current section (lines before the first section are dropped), with
// the blanks around the first "=" removed. Lines without "=" are kept as they are.
// A file larger than 16 MiB, or holding NUL (damage, not text), is refused with
// EFileError and never written; a NUL or line break given to a write is stored as a blank.
// Lookup: sections and keys without regard to case; the last of duplicates is the one
// read and changed; every "=" in a key is stored as ">".
// Writing: "[section]", its lines, one empty line; CR LF; in the encoding read (a new
// file: ANSI, or UTF-8 with a byte-order mark when ANSI cannot hold the text). The file
// is replaced atomically; a failed write throws EFileError and leaves the old file.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/text_codec.h"

class TIniFile {
 public:
  explicit TIniFile(std::string fileName);  // reads the whole file (missing: empty)
  // Writes the file back if Release has not been called; errors are swallowed here,
  // so callers that must know call Release themselves.
  ~TIniFile();
  TIniFile(const TIniFile&) = delete;
  TIniFile& operator=(const TIniFile&) = delete;

  // Writes the whole file back (creating it when missing). Throws EFileError on failure.
  void Release();

  std::string ReadString(const std::string& section, const std::string& key,
                         const std::string& defaultValue) const;
  int32_t ReadInteger(const std::string& section, const std::string& key,
                      int32_t defaultValue) const;
  bool ReadBool(const std::string& section, const std::string& key, bool defaultValue) const;
  void WriteString(const std::string& section, const std::string& key, const std::string& value);
  void WriteInteger(const std::string& section, const std::string& key, int64_t value);
  void WriteBool(const std::string& section, const std::string& key, bool value);
  void DeleteKey(const std::string& section, const std::string& key);
  bool ValueExists(const std::string& section, const std::string& key) const;
  // Key names of the last section of that name, in file order (">" where a key had "=").
  std::vector<std::string> ReadSection(const std::string& section) const;
  std::vector<std::string> ReadSections() const;

  const std::string& FileName() const { return fileName_; }
  TextEncoding Encoding() const { return encoding_; }
  // The file text as it would be written (UTF-8, CR LF), for tests and diagnostics.
  std::string Text() const;

 private:
  struct Line;
  struct Section;
  Section* FindSection(const std::string& name);
  const Section* FindSection(const std::string& name) const;

  std::string fileName_;
  TextEncoding encoding_ = TextEncoding::Ansi;
  std::vector<std::unique_ptr<Section>> sections_;
  bool released_ = false;
  std::optional<std::string> onDisk_;  // the file's bytes when it was read
};

// Integer text as the settings file reads it: decimal, or hexadecimal after "0x"/"0X"
// when at least three characters; false when not a valid 32-bit number.
bool ParseIniInteger(const std::string& text, int32_t& value);
