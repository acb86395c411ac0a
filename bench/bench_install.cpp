// Adding a mod from an archive, beside bsdtar -xf of the same archive on the same disk.
//
// The archive: 5,000 files of 40,000 bytes (200 MB) in 50 folders, as a zip and as a
// tar.gz, both made by bsdtar. The content compresses to about half. Ratios are reported as
// counters: korvane time / bsdtar time (lower is better).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "engine/log_ops.h"
#include "engine/mod_import.h"
#include "engine/mods_handler.h"

namespace fs = std::filesystem;

namespace {

constexpr int Folders = 50;
constexpr int FilesPerFolder = 100;  // 5,000 files
constexpr size_t FileSize = 40'000;  // 200 MB in all

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from) {
  return std::chrono::duration<double>(Clock::now() - from).count();
}

void Run(const std::string& command) {
  if (std::system(command.c_str()) != 0) std::abort();
}

std::string Quote(const std::string& path) { return "'" + path + "'"; }

// The mod's tree, its two archives and a game folder, built once per process.
struct Workspace {
  fs::path root;
  std::string gameDir;

  Workspace() {
    const char* base = std::getenv("KORVANE_BENCH_DIR");
    root = fs::path(base ? base : fs::temp_directory_path().string()) /
           ("korvane-bench-install-" + std::to_string(::getpid()));
    fs::remove_all(root);
    gameDir = (root / "game").string() + "/";
    fs::create_directories(root / "game/MODS");
    fs::create_directories(root / "game/data");

    // Sixteen symbols, each byte drawn at random: deflate halves it.
    std::mt19937 random(42);
    std::string content(FileSize, '\0');
    int files = 0;
    for (int d = 0; d < Folders; ++d) {
      const fs::path folder = root / "src/Pack/data" / ("d" + std::to_string(d));
      fs::create_directories(folder);
      for (int f = 0; f < FilesPerFolder; ++f) {
        for (char& c : content) c = static_cast<char>('a' + (random() & 15));
        std::ofstream(folder / ("file" + std::to_string(f) + ".dat"), std::ios::binary) << content;
        ++files;
      }
    }
    if (files != 5000) std::abort();
    for (const char* archive : {"Pack.zip", "Pack.tar.gz"}) {
      Run("bsdtar -a -cf " + Quote((root / archive).string()) + " -C " +
          Quote((root / "src").string()) + " Pack");
    }
    fs::remove_all(root / "src");
  }
  ~Workspace() { fs::remove_all(root); }
};

Workspace& Space() {
  static Workspace space;
  return space;
}

void Install(benchmark::State& state, const char* archiveName) {
  Workspace& space = Space();
  const std::string archive = (space.root / archiveName).string();
  const fs::path mod = space.root / "game/MODS/Pack";
  const fs::path target = space.root / "bsdtar-target";
  TModsHandler handler;
  if (handler.Init(space.gameDir, "") < 0) std::abort();
  LogProc = nullptr;

  double korvane = 0;
  double bsdtar = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    if (ImportMod(handler, archive, "Pack").status != ImportStatus::Added) std::abort();
    const double once = Seconds(start);
    korvane += once;
    state.SetIterationTime(once);
    fs::remove_all(mod);

    fs::create_directories(target);
    start = Clock::now();
    Run("bsdtar -xf " + Quote(archive) + " -C " + Quote(target.string()));
    bsdtar += Seconds(start);
    fs::remove_all(target);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["korvane_s"] = korvane / n;
  state.counters["bsdtar_xf_s"] = bsdtar / n;
  state.counters["ratio_to_bsdtar"] = korvane / bsdtar;
  state.counters["archive_MB"] = static_cast<double>(fs::file_size(archive)) / 1e6;
}

void BM_InstallZip(benchmark::State& state) { Install(state, "Pack.zip"); }
void BM_InstallTarGz(benchmark::State& state) { Install(state, "Pack.tar.gz"); }

}  // namespace

BENCHMARK(BM_InstallZip)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InstallTarGz)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
