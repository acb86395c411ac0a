// The settings file of a mods folder with 5,000 mods: every command opens, reads and
// writes it back whole, so a full cycle must stay in the low milliseconds.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/ini_file.h"

namespace {

constexpr int kKeys = 5000;

std::string ModName(int i) { return "Mod Number " + std::to_string(i); }

class SettingsFile {
 public:
  SettingsFile() {
    folder_ =
        std::filesystem::temp_directory_path() / ("korvane-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder_);
    path_ = (folder_ / "JSGME.INI").string();
    std::string text = "[MODS]\r\n";
    for (int i = 0; i < kKeys; ++i) {
      text += ModName(i) + "=" + std::to_string(1700000000 + i) + "\r\n";
    }
    text += "\r\n[ZEPH OPTIONS]\r\nBackup Mask=*.bak\r\nDoc Folder=documentation\r\n\r\n";
    std::ofstream(path_, std::ios::binary) << text;
  }
  ~SettingsFile() { std::filesystem::remove_all(folder_); }
  const std::string& path() const { return path_; }

 private:
  std::filesystem::path folder_;
  std::string path_;
};

// Open, look one mod up, release (which writes the whole file back atomically).
void BM_OpenReadRelease(benchmark::State& state) {
  SettingsFile file;
  for (auto _ : state) {
    TIniFile ini(file.path());
    benchmark::DoNotOptimize(ini.ReadInteger("MODS", ModName(kKeys / 2), -1));
    ini.Release();
  }
}
BENCHMARK(BM_OpenReadRelease)->Unit(benchmark::kMillisecond);

// Open, read every key, rewrite every key, release: the worst a scan plus update does.
void BM_ReadAndWriteEveryKey(benchmark::State& state) {
  SettingsFile file;
  for (auto _ : state) {
    TIniFile ini(file.path());
    for (int i = 0; i < kKeys; ++i) {
      int32_t stamp = ini.ReadInteger("mods", ModName(i), -1);
      ini.WriteInteger("MODS", ModName(i), stamp);
    }
    ini.Release();
  }
}
BENCHMARK(BM_ReadAndWriteEveryKey)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
