// Settings files and install logs that are not what Korvane wrote: NUL bytes (as a power
// cut can leave), and sizes no real file reaches. They are refused with a message naming
// the file, and left on disk exactly as they were.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/install_log.h"
#include "fixtures/game_fixture.h"
#include "fixtures/temp_folder.h"
#include "support/errors.h"
#include "support/ini_file.h"

namespace {

using Strings = std::vector<std::string>;

constexpr size_t kSettingsLimit = size_t{16} << 20;
constexpr size_t kLogLineLimit = size_t{128} << 10;

// Runs act and expects an EFileError whose message names file and holds reason.
void ExpectRefused(const std::function<void()>& act, const std::string& file,
                   const std::string& reason) {
  try {
    act();
    ADD_FAILURE() << "no error for " << file;
  } catch (const EFileError& error) {
    const std::string message = error.what();
    EXPECT_NE(message.find('"' + file + '"'), std::string::npos) << message;
    EXPECT_NE(message.find(reason), std::string::npos) << message;
  }
}

std::string Utf16LE(const std::u16string& text) {
  std::string out = "\xFF\xFE";
  for (char16_t unit : text) {
    out += static_cast<char>(unit & 0xFF);
    out += static_cast<char>(unit >> 8);
  }
  return out;
}

std::string ValueLine(size_t fileSize) {
  const std::string head = "[S]\r\nk=";
  return head + std::string(fileSize - head.size(), 'x');
}

struct SettingsCase {
  const char* name;
  std::string bytes;
  const char* refusal;  // nullptr: the file reads, and k holds valueSize bytes
  size_t valueSize = 0;
};

const SettingsCase kSettings[] = {
    {"NulBlockAfterText", "[MODS]\r\nA=1\r\n" + std::string(4096, '\0'), "NUL bytes"},
    {"NulBlockOverSettings", "[MODS]\r\nA=1\r\n" + std::string(512, '\0') + "B=2\r\n", "NUL bytes"},
    {"OnlyNul", std::string(4096, '\0'), "NUL bytes"},
    {"NulInUtf8WithMark", std::string("\xEF\xBB\xBF[S]\r\nk=a\0b\r\n", 15), "NUL bytes"},
    {"NulCharacterInUtf16", Utf16LE(std::u16string(u"[S]\r\nk=a\0b\r\n", 11)), "NUL bytes"},
    // Its zero bytes are halves of characters, not damage.
    {"Utf16TextIsNotDamage", Utf16LE(u"[S]\r\nk=v\r\n"), nullptr, 1},
    {"LargerThanTheLimit", ValueLine(kSettingsLimit + 1), "16 MiB"},
    {"AtTheLimit", ValueLine(kSettingsLimit), nullptr, kSettingsLimit - 7},
};

void PrintTo(const SettingsCase& c, std::ostream* os) { *os << c.name; }

class DamagedSettings : public testing::TestWithParam<SettingsCase> {};

TEST_P(DamagedSettings, RefusedAndLeftAsItIs) {
  const SettingsCase& c = GetParam();
  TempFolder temp;
  const std::string file = temp.Write("JSGME.INI", c.bytes);
  if (c.refusal == nullptr) {
    TIniFile ini(file);
    EXPECT_EQ(ini.ReadString("S", "k", "").size(), c.valueSize);
    return;
  }
  ExpectRefused([&] { TIniFile ini(file); }, file, c.refusal);
  EXPECT_EQ(temp.Read("JSGME.INI"), c.bytes);
  EXPECT_EQ(temp.Tree(), Strings{"JSGME.INI"}) << "a temporary file was left";
}

INSTANTIATE_TEST_SUITE_P(Table, DamagedSettings, testing::ValuesIn(kSettings),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(DamagedSettings, WritesNeverMakeAFileTheReaderRefuses) {
  TempFolder temp;
  const std::string file = temp / "JSGME.INI";
  {
    TIniFile ini(file);
    ini.WriteString("S", std::string("k\0ey", 4), std::string("a\0b", 3));
    ini.Release();
  }
  EXPECT_EQ(temp.Read("JSGME.INI"), "[S]\r\nk ey=a b\r\n\r\n");

  const std::string before = temp.Read("JSGME.INI");
  TIniFile ini(file);
  ini.WriteString("S", "big", std::string(kSettingsLimit, 'x'));
  ExpectRefused([&] { ini.Release(); }, file, "16 MiB");
  EXPECT_EQ(temp.Read("JSGME.INI"), before);
}

// A command on a game whose mods settings file is damaged stops before it changes
// anything, naming the file.
using DamagedState = GameFixture;

TEST_F(DamagedState, ScanStopsOnADamagedSettingsFile) {
  AddModFile("Sky", "data/sky.dds", "sky");
  const std::string damaged = "[MODS]\r\nSky=1\r\n" + std::string(1024, '\0');
  WriteModsIni(damaged);
  ExpectRefused([&] { InitHandler(); }, modsDir + "JSGME.INI", "damaged (it holds NUL bytes)");
  EXPECT_EQ(ModsIniText(), damaged);
}

// The scan goes on: the mod is marked as needing attention, with the reason naming the
// file, and its log is left as it is.
TEST_F(DamagedState, ScanMarksTheModOfADamagedInstallLog) {
  AddModFile("Sky", "data/sky.dds", "sky");
  const std::string damaged = "data\\sky.dds\r\n" + std::string(1024, '\0');
  tmp.Write("game/MODS/!INSTLOGS/Sky install.log", damaged);
  ASSERT_EQ(InitHandler(), 1);
  const std::string& reason = Mod("Sky").Attention;
  EXPECT_NE(reason.find('"' + modsDir + Native("!INSTLOGS/Sky install.log") + '"'), std::string::npos)
      << reason;
  EXPECT_NE(reason.find("NUL bytes"), std::string::npos) << reason;
  EXPECT_EQ(InstallLogText("Sky"), damaged);
}

struct LogCase {
  const char* name;
  std::string bytes;
  const char* refusal;  // nullptr: the log reads
};

const LogCase kLogs[] = {
    {"NulBlock", "data\\a.dds\r\n" + std::string(4096, '\0'), "NUL bytes"},
    {"NulInsideAPath", std::string("data\\a\0.dds\r\n", 13), "NUL bytes"},
    {"LineLongerThanTheLimit", "data\\" + std::string(kLogLineLimit - 4, 'x') + "\r\n",
     "longer than 128 KiB"},
    {"LineAtTheLimit", "data\\" + std::string(kLogLineLimit - 5, 'x') + "\r\n", nullptr},
};

void PrintTo(const LogCase& c, std::ostream* os) { *os << c.name; }

class DamagedInstallLogs : public testing::TestWithParam<LogCase> {};

TEST_P(DamagedInstallLogs, RefusedAndLeftAsItIs) {
  const LogCase& c = GetParam();
  TempFolder temp;
  const std::string file = temp.Write("Sky install.log", c.bytes);
  if (c.refusal == nullptr) {
    EXPECT_EQ(LoadInstallLog(file).at(0).size(), kLogLineLimit);
    return;
  }
  ExpectRefused([&] { LoadInstallLog(file); }, file, c.refusal);
  EXPECT_EQ(temp.Read("Sky install.log"), c.bytes);
}

INSTANTIATE_TEST_SUITE_P(Table, DamagedInstallLogs, testing::ValuesIn(kLogs),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(DamagedInstallLogs, NeverWrittenByTheWriter) {
  const TStringList refused[] = {
      {"data/a.dds", std::string("data/b\0.dds", 11)},
      {"data/" + std::string(kLogLineLimit, 'x')},
      {"data/a\r\nREMFILE|data/b"},  // would read back as two lines
  };
  for (const TStringList& lines : refused) {
    TempFolder temp;
    const std::string file = temp.Write("Sky install.log", "data\\a.dds\r\n");
    EXPECT_THROW(SaveInstallLog(file, lines), EFileError) << lines.back().substr(0, 40);
    EXPECT_EQ(temp.Read("Sky install.log"), "data\\a.dds\r\n");
  }
}

}  // namespace
