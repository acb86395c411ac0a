// The settings file held in memory. Each section keeps its lines in file order and an
// index from the case-folded key to the positions of the lines with that key, so that
// lookups stay constant-time on files with thousands of mods. Deleted lines are only
// marked: positions never move, and an instance lives for one operation only.
#include "support/ini_file.h"

#include <cerrno>
#include <charconv>
#include <unordered_map>
#include <utility>

#include "support/errors.h"
#include "support/os.h"
#include "support/paths.h"

struct TIniFile::Line {
  std::string key;  // the whole text for a line without "="
  std::string value;
  bool hasValue = false;  // the line had "="
  bool deleted = false;
};

struct TIniFile::Section {
  std::string name;
  std::string folded;
  std::vector<Line> lines;
  // Folded key -> positions of its live lines in file order; the last one is in use.
  std::unordered_map<std::string, std::vector<size_t>> index;

  const Line* Find(const std::string& foldedKey) const {
    auto found = index.find(foldedKey);
    return found == index.end() ? nullptr : &lines[found->second.back()];
  }
  void Add(Line line) {
    if (line.hasValue) index[FoldCase(line.key)].push_back(lines.size());
    lines.push_back(std::move(line));
  }
};

namespace {

// Far above any real settings file (a few hundred bytes per mod, so tens of thousands of
// mods with their groups stay well below it), and low enough that a file filled by a
// fault is refused before it is parsed and held a second time as text.
constexpr size_t kMaxSettingsBytes = size_t{16} << 20;
constexpr const char* kMaxSettingsText = "16 MiB";

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

std::string Trim(const std::string& text, bool left = true, bool right = true) {
  size_t begin = 0;
  size_t end = text.size();
  if (left) {
    while (begin < end && IsBlank(text[begin])) ++begin;
  }
  if (right) {
    while (end > begin && IsBlank(text[end - 1])) --end;
  }
  return text.substr(begin, end - begin);
}

// A line break inside a name or value would turn its tail into lines of their own (even
// a section header) when the file is read again, so it is stored as a blank; so is a NUL,
// which would make the file read as damaged.
std::string OneLine(std::string text) {
  for (char& c : text) {
    if (c == '\r' || c == '\n' || c == '\0') c = ' ';
  }
  return text;
}

// Keys never hold "=": it would split the line differently when the file is read again.
std::string EncodeKey(std::string key) {
  for (char& c : key) {
    if (c == '=') c = '>';
  }
  return OneLine(std::move(key));
}

}  // namespace

bool ParseIniInteger(const std::string& text, int32_t& value) {
  if (text.size() >= 3 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    uint32_t result = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data() + 2, end, result, 16);
    if (error != std::errc() || stop != end) return false;
    // Eight hex digits cover the unsigned range; the bits are taken as a signed value.
    value = static_cast<int32_t>(result);
    return true;
  }
  size_t pos = 0;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    negative = text[pos] == '-';
    ++pos;
  }
  if (pos == text.size()) return false;
  int64_t result = 0;
  for (; pos < text.size(); ++pos) {
    char c = text[pos];
    if (c < '0' || c > '9') return false;
    result = result * 10 + (c - '0');
    if (result > 2147483648LL) return false;
  }
  if (negative) result = -result;
  if (result > 2147483647LL) return false;
  value = static_cast<int32_t>(result);
  return true;
}

TIniFile::TIniFile(std::string fileName) : fileName_(std::move(fileName)) {
  std::string bytes;
  OsError error = Os().ReadFile(fileName_, bytes);
  if (!error.ok()) {
    // A missing file is an empty one. Any other failure must not be taken for an empty
    // file: writing that back would wipe the settings the file holds.
    if (error.code == ENOENT || error.code == ENOTDIR) return;
    throw EFileError(FormatMessage("Cannot open file \"%s\". %s", fileName_, error.Message()));
  }
  onDisk_ = bytes;
  if (bytes.size() > kMaxSettingsBytes) {
    throw EFileError(FormatMessage(
        "The settings file \"%s\" is larger than %s, too large to be one; it was left as it is.",
        fileName_, kMaxSettingsText));
  }
  const std::string text = DecodeText(bytes, encoding_);
  // No text file holds NUL; a power cut can leave blocks of them. Reading past them and
  // writing the rest back would lose the settings they cover for good.
  if (text.find('\0') != std::string::npos) {
    throw EFileError(FormatMessage(
        "The settings file \"%s\" is damaged (it holds NUL bytes); it was left as it is.",
        fileName_));
  }
  Section* current = nullptr;
  for (const std::string& raw : SplitLines(text)) {
    std::string line = Trim(raw);
    if (line.empty() || line[0] == ';') continue;
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      auto section = std::make_unique<Section>();
      section->name = Trim(line.substr(1, line.size() - 2));
      section->folded = FoldCase(section->name);
      current = section.get();
      sections_.push_back(std::move(section));
      continue;
    }
    if (current == nullptr) continue;  // before the first section
    Line entry;
    size_t equals = line.find('=');
    if (equals == std::string::npos) {
      entry.key = std::move(line);
    } else {
      entry.key = Trim(line.substr(0, equals), false, true);
      entry.value = Trim(line.substr(equals + 1), true, false);
      entry.hasValue = true;
    }
    current->Add(std::move(entry));
  }
}

TIniFile::~TIniFile() {
  if (released_) return;
  // A destructor must not throw (callers that need to know call Release), but the user
  // still learns that the settings were not written.
  try {
    Release();
  } catch (const std::exception& error) {
    ReportLostError(std::string("Settings not saved: ") + error.what());
  }
}

void TIniFile::Release() {
  released_ = true;
  TextEncoding used = encoding_;
  const std::string bytes = EncodeText(Text(), encoding_, used);
  // A file the reader would refuse must never be written: the old one still reads.
  if (bytes.size() > kMaxSettingsBytes) {
    throw EFileError(
        FormatMessage("Cannot create file \"%s\". The settings would be larger than %s.", fileName_,
                      kMaxSettingsText));
  }
  // Bytes equal to the file's need no write: a command that changes nothing writes
  // nothing, and cannot put back an older file over another program's newer one.
  if (onDisk_ && *onDisk_ == bytes) return;
  OsError error = Os().WriteFileAtomic(fileName_, bytes);
  if (!error.ok()) {
    throw EFileError(FormatMessage("Cannot create file \"%s\". %s", fileName_, error.Message()));
  }
  encoding_ = used;
}

TIniFile::Section* TIniFile::FindSection(const std::string& name) {
  return const_cast<Section*>(std::as_const(*this).FindSection(name));
}

const TIniFile::Section* TIniFile::FindSection(const std::string& name) const {
  const std::string folded = FoldCase(OneLine(name));
  for (auto it = sections_.rbegin(); it != sections_.rend(); ++it) {
    if ((*it)->folded == folded) return it->get();
  }
  return nullptr;
}

std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& defaultValue) const {
  const Section* found = FindSection(section);
  if (found == nullptr) return defaultValue;
  const Line* line = found->Find(FoldCase(EncodeKey(key)));
  return line == nullptr ? defaultValue : line->value;
}

int32_t TIniFile::ReadInteger(const std::string& section, const std::string& key,
                              int32_t defaultValue) const {
  int32_t value;
  return ParseIniInteger(ReadString(section, key, std::string()), value) ? value : defaultValue;
}

bool TIniFile::ReadBool(const std::string& section, const std::string& key,
                        bool defaultValue) const {
  return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void TIniFile::WriteString(const std::string& section, const std::string& key,
                           const std::string& value) {
  Section* target = FindSection(section);
  if (target == nullptr) {
    auto created = std::make_unique<Section>();
    created->name = OneLine(section);
    created->folded = FoldCase(created->name);
    target = created.get();
    sections_.push_back(std::move(created));
  }
  const std::string storedKey = EncodeKey(key);
  auto found = target->index.find(FoldCase(storedKey));
  if (found != target->index.end()) {
    // The line keeps its place and takes the key as the caller spells it.
    Line& line = target->lines[found->second.back()];
    line.key = storedKey;
    line.value = OneLine(value);
    return;
  }
  Line line;
  line.key = storedKey;
  line.value = OneLine(value);
  line.hasValue = true;
  target->Add(std::move(line));
}

void TIniFile::WriteInteger(const std::string& section, const std::string& key, int64_t value) {
  // Stored as a signed 32-bit number: an unsigned value above 2147483647 becomes its
  // negative equivalent, which reads back as the same bits.
  WriteString(section, key,
              std::to_string(static_cast<int32_t>(static_cast<uint32_t>(value & 0xFFFFFFFF))));
}

void TIniFile::WriteBool(const std::string& section, const std::string& key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

void TIniFile::DeleteKey(const std::string& section, const std::string& key) {
  Section* target = FindSection(section);
  if (target == nullptr) return;
  auto found = target->index.find(FoldCase(EncodeKey(key)));
  if (found == target->index.end()) return;
  target->lines[found->second.back()].deleted = true;
  found->second.pop_back();
  if (found->second.empty()) target->index.erase(found);
}

bool TIniFile::ValueExists(const std::string& section, const std::string& key) const {
  const Section* found = FindSection(section);
  return found != nullptr && found->Find(FoldCase(EncodeKey(key))) != nullptr;
}

std::vector<std::string> TIniFile::ReadSection(const std::string& section) const {
  std::vector<std::string> keys;
  const Section* found = FindSection(section);
  if (found == nullptr) return keys;
  for (const Line& line : found->lines) {
    if (!line.deleted && line.hasValue && !line.key.empty()) keys.push_back(line.key);
  }
  return keys;
}

std::vector<std::string> TIniFile::ReadSections() const {
  std::vector<std::string> names;
  names.reserve(sections_.size());
  for (const auto& section : sections_) names.push_back(section->name);
  return names;
}

std::string TIniFile::Text() const {
  size_t size = 0;
  for (const auto& section : sections_) {
    size += section->name.size() + 6;
    for (const Line& line : section->lines) size += line.key.size() + line.value.size() + 3;
  }
  std::string text;
  text.reserve(size);
  for (const auto& section : sections_) {
    text += '[';
    text += section->name;
    text += "]\r\n";
    for (const Line& line : section->lines) {
      if (line.deleted) continue;
      text += line.key;
      if (line.hasValue) {
        text += '=';
        text += line.value;
      }
      text += "\r\n";
    }
    text += "\r\n";
  }
  return text;
}
