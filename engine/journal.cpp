#include "engine/journal.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <optional>
#include <string_view>

#include "engine/log_ops.h"
#include "support/errors.h"
#include "support/os.h"

namespace {

constexpr const char* Header = "korvane journal 1";

// The journal file. A command that writes its journal again and again (one activation
// after another) overwrites the file in place, in two slots taken in turn: each write
// then costs one flush of the file and none of its folder, and a write cut short leaves
// the other slot whole.
//   "korvane journal slots <size>\n"   written once, when the file is made
//   slot 0: <size> bytes from the end of that line; slot 1: the <size> bytes after it
// A slot holds "record\t<seq>\t<length>\t<checksum>\n" and <length> bytes of journal
// text, then whatever a longer record left there. The whole slot with the highest seq
// is the journal. A file without the slots line is one journal text, as written whole.
constexpr std::string_view SlotsHeader = "korvane journal slots ";
constexpr std::string_view RecordKey = "record\t";

// FNV-1a, eight bytes (read as little-endian, on any machine) to a step, then the rest one
// by one: enough to tell a slot written whole from one cut short, at the speed of the
// writes of a large mod's journal.
uint64_t Checksum(std::string_view text) {
  constexpr uint64_t prime = 1099511628211ull;
  uint64_t hash = 14695981039346656037ull;
  size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    uint64_t word = 0;
    for (size_t b = 8; b-- > 0;) word = word << 8 | static_cast<unsigned char>(text[i + b]);
    hash = (hash ^ word) * prime;
  }
  for (; i < text.size(); ++i) hash = (hash ^ static_cast<unsigned char>(text[i])) * prime;
  return hash;
}

// The line that opens the record of text: its sequence number, length and sum.
std::string RecordHeader(uint64_t seq, const std::string& text) {
  char line[96];
  const int n = std::snprintf(line, sizeof line, "record\t%llu\t%llu\t%016llx\n",
                              static_cast<unsigned long long>(seq),
                              static_cast<unsigned long long>(text.size()),
                              static_cast<unsigned long long>(Checksum(text)));
  return std::string(line, static_cast<size_t>(n));
}

// What this process last wrote to a journal file, so that its next write may go into
// the other slot. The file must still be that file, as this process left it.
struct WrittenJournal {
  std::string path;
  uint64_t volume = 0;
  uint64_t fileId = 0;
  int64_t size = 0;
  size_t headerSize = 0;
  size_t slotSize = 0;
  int lastSlot = 0;
  uint64_t seq = 0;
};
std::optional<WrittenJournal> lastWritten;

// Writes text into the slot not written last; false when the file is not the one this
// process left (or the text outgrew the slots), so that a new file is to be made. The
// record is made in text itself (a large mod's journal is not copied); text is left as it
// was when false is returned.
bool WriteInPlace(const std::string& path, std::string& text) {
  if (!lastWritten || lastWritten->path != path) return false;
  WrittenJournal& w = *lastWritten;
  FileStat st;
  if (!Os().Stat(path, st).ok() || st.fileId == 0 || st.fileId != w.fileId ||
      st.volume != w.volume || st.size != w.size) {
    return false;
  }
  const std::string header = RecordHeader(w.seq + 1, text);
  if (header.size() + text.size() > w.slotSize) return false;
  std::string& record = text.insert(0, header);
  const int slot = 1 - w.lastSlot;
  const int64_t offset =
      static_cast<int64_t>(w.headerSize + static_cast<size_t>(slot) * w.slotSize);
  if (const OsError error = Os().OverwriteFileAt(path, offset, record); !error.ok()) {
    lastWritten.reset();
    throw EFileError("Cannot write the journal \"" + path + "\": " + error.Message() +
                     ". Nothing was changed.");
  }
  w.size = std::max(w.size, offset + static_cast<int64_t>(record.size()));
  w.lastSlot = slot;
  ++w.seq;
  return true;
}

// The text of the newest whole slot of a slotted journal file; nullopt when none is whole.
std::optional<std::string_view> NewestSlot(std::string_view file) {
  const size_t eol = file.find('\n');
  if (eol == std::string_view::npos) return std::nullopt;
  const char* sizeEnd = file.data() + eol;
  size_t slotSize = 0;
  const auto parsed = std::from_chars(file.data() + SlotsHeader.size(), sizeEnd, slotSize);
  if (parsed.ec != std::errc() || parsed.ptr != sizeEnd || slotSize == 0) return std::nullopt;
  std::optional<std::string_view> newest;
  uint64_t newestSeq = 0;
  for (size_t slot = 0; slot < 2; ++slot) {
    if (slot == 1 && slotSize >= file.size()) break;  // also keeps the sum from overflowing
    const size_t start = eol + 1 + slot * slotSize;
    if (start >= file.size()) break;
    const std::string_view area = file.substr(start, slotSize);
    if (area.substr(0, RecordKey.size()) != RecordKey) continue;
    const size_t lineEnd = area.find('\n');
    if (lineEnd == std::string_view::npos) continue;
    uint64_t seq = 0;
    size_t length = 0;
    uint64_t sum = 0;
    const char* at = area.data() + RecordKey.size();
    const char* end = area.data() + lineEnd;
    auto r = std::from_chars(at, end, seq);
    if (r.ec != std::errc() || r.ptr == end || *r.ptr != '\t') continue;
    r = std::from_chars(r.ptr + 1, end, length);
    if (r.ec != std::errc() || r.ptr == end || *r.ptr != '\t') continue;
    r = std::from_chars(r.ptr + 1, end, sum, 16);
    if (r.ec != std::errc() || r.ptr != end) continue;
    if (length > area.size() - lineEnd - 1) continue;
    const std::string_view text = area.substr(lineEnd + 1, length);
    if (Checksum(text) != sum) continue;
    if (!newest || seq > newestSeq) {
      newest = text;
      newestSeq = seq;
    }
  }
  return newest;
}

std::vector<std::string> SplitFields(const std::string& line, size_t most) {
  std::vector<std::string> fields;
  size_t start = 0;
  while (fields.size() + 1 < most) {
    const size_t tab = line.find('\t', start);
    if (tab == std::string::npos) break;
    fields.push_back(line.substr(start, tab - start));
    start = tab + 1;
  }
  fields.push_back(line.substr(start));
  return fields;
}

template <class Number>
bool ParseNumber(const std::string& text, Number& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

bool Journal::Reached(const std::string& step) const {
  return std::find(steps.begin(), steps.end(), step) != steps.end();
}

std::string JournalPath(const std::string& sourceRoot) { return sourceRoot + "korvane.journal"; }

std::string FormatJournal(const Journal& j) {
  // Room for the long lists, a large mod's journal being written at once.
  size_t room = 256;
  for (const JournalFile& f : j.files) room += f.rel.size() + 96;
  for (const auto* list : {&j.folders, &j.remfiles, &j.prior, &j.backed, &j.gone}) {
    for (const std::string& line : *list) room += line.size() + 12;
  }
  for (const JournalStamp& done : j.done) {
    room += done.mod.size() + 20;
    for (const std::string& line : done.log) room += line.size() + 9;
  }
  std::string out;
  out.reserve(room);
  out.append(Header).push_back('\n');
  const auto add = [&out](const char* key, const std::string& value) {
    out.append(key).append("\t").append(value).append("\n");
  };
  add("op", j.op);
  add("mod", j.mod);
  if (!j.to.empty()) add("to", j.to);
  for (const uint32_t pid : j.pids) add("pid", std::to_string(pid));
  add("stamp", std::to_string(j.stamp));
  for (const std::string& rel : j.folders) add("folder", rel);
  // A large mod has a line per file: the numbers go straight into the text.
  const auto number = [&out](auto value) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end).push_back('\t');
  };
  for (const JournalFile& f : j.files) {
    out.append(f.backup ? "file\t1\t" : "file\t0\t");
    number(f.size);
    number(f.mtimeNs);
    number(f.volume);
    number(f.fileId);
    out.append(f.rel).push_back('\n');
  }
  for (const std::string& rel : j.remfiles) add("remfile", rel);
  for (const std::string& line : j.prior) add("prior", line);
  for (const std::string& rel : j.backed) add("backed", rel);
  for (const std::string& rel : j.gone) add("gone", rel);
  for (const std::string& step : j.steps) add("step", step);
  for (const std::string& line : j.lines) add("line", line);
  for (const JournalStamp& done : j.done) {
    out.append("done\t");
    number(done.stamp);
    out.append(done.mod).push_back('\n');
    for (const std::string& line : done.log) add("donelog", line);
  }
  return out;
}

Journal ParseJournal(const std::string& text, const std::string& fileName) {
  const auto bad = [&fileName](const std::string& why) {
    return EFileError("Cannot recover from the journal \"" + fileName + "\": " + why +
                      ". It was left as it is.");
  };
  Journal j;
  size_t start = 0;
  bool first = true;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    if (first) {
      if (line != Header) throw bad("it is not a journal this version of Korvane reads");
      first = false;
      continue;
    }
    const std::vector<std::string> kv = SplitFields(line, 2);
    if (kv.size() != 2) throw bad("a line has no value");
    const std::string& key = kv[0];
    const std::string& value = kv[1];
    if (key == "op") {
      j.op = value;
    } else if (key == "mod") {
      j.mod = value;
    } else if (key == "to") {
      j.to = value;
    } else if (key == "pid") {
      uint32_t pid = 0;
      if (!ParseNumber(value, pid)) throw bad("the process id is not a number");
      j.pids.push_back(pid);
    } else if (key == "stamp") {
      if (!ParseNumber(value, j.stamp)) throw bad("the stamp is not a number");
    } else if (key == "folder") {
      j.folders.push_back(value);
    } else if (key == "file") {
      const std::vector<std::string> f = SplitFields(value, 6);
      JournalFile file;
      if (f.size() != 6 || !ParseNumber(f[1], file.size) || !ParseNumber(f[2], file.mtimeNs) ||
          !ParseNumber(f[3], file.volume) || !ParseNumber(f[4], file.fileId)) {
        throw bad("a file line is damaged");
      }
      file.backup = f[0] == "1";
      file.rel = f[5];
      j.files.push_back(std::move(file));
    } else if (key == "remfile") {
      j.remfiles.push_back(value);
    } else if (key == "prior") {
      j.prior.push_back(value);
    } else if (key == "backed") {
      j.backed.push_back(value);
    } else if (key == "gone") {
      j.gone.push_back(value);
    } else if (key == "step") {
      j.steps.push_back(value);
    } else if (key == "line") {
      j.lines.push_back(value);
    } else if (key == "done") {
      const std::vector<std::string> f = SplitFields(value, 2);
      JournalStamp done;
      if (f.size() != 2 || f[1].empty() || !ParseNumber(f[0], done.stamp)) {
        throw bad("a done line is damaged");
      }
      done.mod = f[1];
      j.done.push_back(std::move(done));
    } else if (key == "donelog") {
      if (j.done.empty()) throw bad("a log line belongs to no done line");
      j.done.back().log.push_back(value);
    } else {
      throw bad("it holds an unknown line \"" + key + "\"");
    }
  }
  if (first) throw bad("it is empty");
  if (j.op.empty() || j.mod.empty()) throw bad("it names no operation or no mod");
  return j;
}

void BeginJournal(const std::string& sourceRoot, const Journal& journal) {
  const std::string path = JournalPath(sourceRoot);
  uint32_t kind = 0;
  if (Os().Probe(path, kind).ok()) {
    throw EFileError("Cannot " + journal.op + " " + journal.mod +
                     ": an interrupted operation is still to be finished (\"" + path +
                     "\"). Nothing was changed.");
  }
  WriteJournal(sourceRoot, journal);
}

void WriteJournal(const std::string& sourceRoot, const Journal& journal) {
  const std::string path = JournalPath(sourceRoot);
  std::string text = FormatJournal(journal);
  if (WriteInPlace(path, text)) return;
  lastWritten.reset();
  // A new file holds the first slot; the second is made by the next write. Room is left
  // for a journal that grows (the list of finished activations does): bytes not written
  // take no space on most file systems. The file is made in text itself, in front of it.
  const std::string recordHeader = RecordHeader(1, text);
  const size_t slotSize =
      ((recordHeader.size() + text.size()) * 2 + (64 << 10) + 4095) / 4096 * 4096;
  std::string front(SlotsHeader);
  front += std::to_string(slotSize);
  front += '\n';
  const size_t headerSize = front.size();
  front += recordHeader;
  const std::string& file = text.insert(0, front);
  if (const OsError error = Os().WriteFileAtomic(path, file); !error.ok()) {
    throw EFileError("Cannot write the journal \"" + path + "\": " + error.Message() +
                     ". Nothing was changed.");
  }
  FileStat st;
  if (Os().Stat(path, st).ok() && st.fileId != 0) {
    lastWritten = WrittenJournal{path, st.volume, st.fileId, st.size, headerSize, slotSize, 0, 1};
  }
}

bool ReadJournal(const std::string& sourceRoot, Journal& journal) {
  const std::string path = JournalPath(sourceRoot);
  std::string text;
  const OsError error = Os().ReadFile(path, text);
  if (error.code == ENOENT) return false;
  if (!error.ok()) {
    throw EFileError("Cannot read the journal \"" + path + "\": " + error.Message() + ".");
  }
  if (text.compare(0, SlotsHeader.size(), SlotsHeader) != 0) {
    journal = ParseJournal(text, path);
    return true;
  }
  const std::optional<std::string_view> newest = NewestSlot(text);
  if (!newest) {
    throw EFileError("Cannot recover from the journal \"" + path +
                     "\": none of its records is whole. It was left as it is.");
  }
  journal = ParseJournal(std::string(*newest), path);
  return true;
}

void RemoveJournal(const std::string& sourceRoot) {
  const std::string path = JournalPath(sourceRoot);
  if (lastWritten && lastWritten->path == path) lastWritten.reset();
  // The operation is complete: a journal that stays only makes the next run look again.
  if (const OsError error = Os().DeleteFile(path); !error.ok() && error.code != ENOENT) {
    SendLog("Cannot remove the journal \"" + path + "\": " + error.Message() +
            ". The next run will find the operation complete.");
  }
}
