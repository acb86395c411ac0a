#include "engine/journal.h"

#include <algorithm>
#include <cerrno>
#include <charconv>

#include "engine/log_ops.h"
#include "support/errors.h"
#include "support/os.h"

namespace {

constexpr const char* Header = "korvane journal 1";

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
  for (const JournalStamp& done : j.done) room += done.mod.size() + 20;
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
  if (const OsError error = Os().WriteFileAtomic(path, FormatJournal(journal)); !error.ok()) {
    throw EFileError("Cannot write the journal \"" + path + "\": " + error.Message() +
                     ". Nothing was changed.");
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
  journal = ParseJournal(text, path);
  return true;
}

void RemoveJournal(const std::string& sourceRoot) {
  const std::string path = JournalPath(sourceRoot);
  // The operation is complete: a journal that stays only makes the next run look again.
  if (const OsError error = Os().DeleteFile(path); !error.ok() && error.code != ENOENT) {
    SendLog("Cannot remove the journal \"" + path + "\": " + error.Message() +
            ". The next run will find the operation complete.");
  }
}
