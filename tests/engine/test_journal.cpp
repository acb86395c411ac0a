// The journal file: written again and again by one command, it is overwritten in place in
// two slots taken in turn, and read back as the newest slot that is whole.
#include "engine/journal.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "fixtures/temp_folder.h"
#include "support/errors.h"
#include "support/os.h"

namespace fs = std::filesystem;

namespace {

Journal Activation(const std::string& mod) {
  Journal j;
  j.op = JournalOp::Activate;
  j.mod = mod;
  j.pids = {42};
  j.files.push_back({"data/" + mod + ".txt", false, 3, 1000, 1, 2});
  return j;
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Where slot n of a slotted journal file begins, and where its text does.
size_t SlotStart(const std::string& bytes, size_t slot) {
  const size_t header = bytes.find('\n') + 1;
  const size_t slotSize = std::stoul(bytes.substr(bytes.find_last_of(' ', header) + 1));
  return header + slot * slotSize;
}
size_t SlotTextAt(const std::string& bytes, size_t slot) {
  return bytes.find('\n', SlotStart(bytes, slot)) + 1;
}

uint64_t FileIdOf(const std::string& path) {
  FileStat st;
  return Os().Stat(path, st).ok() ? st.fileId : 0;
}

}  // namespace

TEST(JournalFile, OneCommandOverwritesTheSameFileInTurns) {
  TempFolder tmp;
  const std::string root = tmp.path();
  const std::string path = JournalPath(root);
  WriteJournal(root, Activation("A"));
  const uint64_t file = FileIdOf(path);
  const std::string first = ReadBytes(path);
  WriteJournal(root, Activation("B"));
  WriteJournal(root, Activation("C"));
  EXPECT_EQ(FileIdOf(path), file);  // written in place, not replaced
  Journal read;
  ASSERT_TRUE(ReadJournal(root, read));
  EXPECT_EQ(read.mod, "C");
  // The first slot was written over; the second still holds B.
  const std::string bytes = ReadBytes(path);
  EXPECT_EQ(bytes.compare(0, bytes.find('\n'), first, 0, first.find('\n')), 0);
  EXPECT_NE(bytes.find("data/B.txt"), std::string::npos);
  EXPECT_EQ(bytes.find("data/A.txt"), std::string::npos);

  RemoveJournal(root);
  EXPECT_FALSE(ReadJournal(root, read));
  WriteJournal(root, Activation("D"));
  ASSERT_TRUE(ReadJournal(root, read));
  EXPECT_EQ(read.mod, "D");
  EXPECT_EQ(ReadBytes(path).find("data/B.txt"), std::string::npos);  // a new file
}

// A write cut short (power lost part-way) leaves the other slot to be read.
TEST(JournalFile, TheNewestWholeSlotIsTheJournal) {
  struct Case {
    const char* name;
    std::function<void(std::string&)> damage;
    const char* mod;  // nullptr: nothing whole is left
  };
  const Case cases[] = {
      {"both whole", [](std::string&) {}, "B"},
      {"the newer slot torn", [](std::string& b) { b[SlotTextAt(b, 1) + 5] ^= 1; }, "A"},
      {"the newer slot cut short", [](std::string& b) { b.resize(SlotTextAt(b, 1) + 10); }, "A"},
      {"the newer slot never reached", [](std::string& b) { b.resize(SlotStart(b, 1)); }, "A"},
      {"the older slot torn", [](std::string& b) { b[SlotTextAt(b, 0) + 5] ^= 1; }, "B"},
      {"both torn",
       [](std::string& b) {
         b[SlotTextAt(b, 0) + 5] ^= 1;
         b[SlotTextAt(b, 1) + 5] ^= 1;
       },
       nullptr},
  };
  for (const Case& c : cases) {
    TempFolder tmp;
    WriteJournal(tmp.path(), Activation("A"));
    WriteJournal(tmp.path(), Activation("B"));
    const std::string path = JournalPath(tmp.path());
    std::string bytes = ReadBytes(path);
    c.damage(bytes);
    WriteBytes(path, bytes);
    Journal read;
    if (c.mod == nullptr) {
      EXPECT_THROW(ReadJournal(tmp.path(), read), EFileError) << c.name;
    } else {
      ASSERT_TRUE(ReadJournal(tmp.path(), read)) << c.name;
      EXPECT_EQ(read.mod, c.mod) << c.name;
    }
    RemoveJournal(tmp.path());
  }
}

// A journal written whole (one text, no slots) is read as it stands; and a file put in the
// journal's place by anything else is never written into.
TEST(JournalFile, AFileThisRunDidNotLeaveIsReplacedWhole) {
  TempFolder tmp;
  const std::string path = JournalPath(tmp.path());
  WriteJournal(tmp.path(), Activation("A"));
  fs::remove(path);
  WriteBytes(path, FormatJournal(Activation("Whole")));
  Journal read;
  ASSERT_TRUE(ReadJournal(tmp.path(), read));
  EXPECT_EQ(read.mod, "Whole");

  WriteJournal(tmp.path(), Activation("B"));
  ASSERT_TRUE(ReadJournal(tmp.path(), read));
  EXPECT_EQ(read.mod, "B");
  EXPECT_EQ(ReadBytes(path).find("Whole"), std::string::npos);
  RemoveJournal(tmp.path());
}
