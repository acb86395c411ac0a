// The mods folder scan over 500 mods whose install logs hold 400,000 lines in all.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/log_ops.h"
#include "engine/mods_handler.h"
#include "support/file_utils.h"
#include "support/os.h"

namespace {

constexpr int ModCount = 500;
constexpr int LinesPerMod = 800;

long PeakRssKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// A game folder with a mods folder of ModCount mods, half of them active, each with an
// install log of LinesPerMod lines of typical length.
class ScanWorkspace {
 public:
  ScanWorkspace() {
    char pattern[] = "/tmp/korvane-bench-XXXXXX";
    root_ = mkdtemp(pattern);
    game_ = root_ + "/game/";
    const std::string mods = game_ + "MODS/";
    std::filesystem::create_directories(mods + "!INSTLOGS");
    std::filesystem::create_directories(mods + "!BACKUP");
    ChangeFileAttr(mods + "!INSTLOGS", 0x02, true);
    ChangeFileAttr(mods + "!BACKUP", 0x02, true);

    std::string ini = "[MODS]\r\n";
    for (int m = 0; m < ModCount; ++m) {
      const std::string name = "Mod number " + std::to_string(m);
      std::filesystem::create_directories(mods + name + "/documentation");
      std::ofstream(mods + name + "/documentation/info.jsgme") << "A mod.\r\nSecond line.\r\n";
      std::ofstream log(mods + "!INSTLOGS/" + name + " install.log", std::ios::binary);
      log << "NEWFLDR|data\\mods\\m" << m << "\r\n";
      for (int l = 1; l < LinesPerMod; ++l) {
        log << "data\\textures\\landscape\\m" << m << "\\rock_" << l << "_diffuse.dds\r\n";
      }
      if (m % 2 == 0) ini += name + "=" + std::to_string(1600000000 + m) + "\r\n";
    }
    std::ofstream(mods + "JSGME.INI", std::ios::binary) << ini;
  }
  ~ScanWorkspace() { std::filesystem::remove_all(root_); }
  const std::string& game() const { return game_; }

 private:
  std::string root_;
  std::string game_;
};

void BM_ScanSource(benchmark::State& state) {
  ScanWorkspace workspace;
  LogProc = nullptr;
  TModsHandler handler;
  // The growth of the peak over the first scan; later runs of this function would find
  // the peak already raised.
  static long firstScanGrowthKb = -1;
  const long rssBefore = PeakRssKb();
  if (handler.Init(workspace.game(), "") != ModCount) {
    state.SkipWithError("the scan did not find every mod");
    return;
  }
  if (firstScanGrowthKb < 0) firstScanGrowthKb = PeakRssKb() - rssBefore;

  for (auto _ : state) benchmark::DoNotOptimize(handler.ScanSource());

  // What the records hold after a scan: the strings' buffers and the lists' arrays.
  size_t lines = 0;
  size_t heldBytes = handler.AllMods.capacity() * sizeof(ModsRec);
  for (const ModsRec& mod : handler.AllMods) {
    lines += mod.InstLog.size();
    heldBytes += mod.InstLog.capacity() * sizeof(std::string);
    for (const std::string& line : mod.InstLog) {
      if (line.capacity() > 15) heldBytes += line.capacity() + 1;
    }
  }
  state.counters["mods"] = static_cast<double>(handler.AllMods.size());
  state.counters["log_lines"] = static_cast<double>(lines);
  state.counters["held_MB"] = static_cast<double>(heldBytes) / (1024.0 * 1024.0);
  state.counters["first_scan_peak_growth_MB"] = static_cast<double>(firstScanGrowthKb) / 1024.0;
  state.counters["peak_rss_MB"] = static_cast<double>(PeakRssKb()) / 1024.0;
}

BENCHMARK(BM_ScanSource)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
