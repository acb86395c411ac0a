// The window on a large mods folder: start-up to idle, and the refresh of both lists
// after an activation. Timed as CPU time of the whole process (the window's threads
// included), on the offscreen platform so that no display is needed.
//
// The game: 1,000 mods of 5 files each in the mods folder, 300 of them active.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/mods_handler.h"
#include "engine/operation_scope.h"
#include "support/paths.h"
#include "ui/main_window.h"

namespace fs = std::filesystem;

namespace {

constexpr int ModCount = 1000;
constexpr int ActiveCount = 300;
constexpr int FilesPerMod = 5;

std::string ModName(int i) {
  std::string digits = std::to_string(i);
  return "Mod " + std::string(4 - digits.size(), '0') + digits;
}

struct Workspace {
  fs::path root;
  std::string gameDir;

  Workspace() {
    const char* base = std::getenv("KORVANE_BENCH_DIR");
    root = fs::path(base ? base : fs::temp_directory_path().string()) /
           ("korvane-bench-window-" + std::to_string(static_cast<int>(::getpid())));
    gameDir = (root / "game").string() + "/";
    for (int m = 0; m < ModCount; ++m) {
      const fs::path mod = root / "game" / "MODS" / ModName(m) / "data" / ("m" + std::to_string(m));
      fs::create_directories(mod);
      for (int f = 0; f < FilesPerMod; ++f) {
        std::ofstream(mod / ("f" + std::to_string(f) + ".txt")) << "mod " << m;
      }
    }
    TModsHandler handler;
    handler.Init(gameDir, "MODS");
    const OperationScope operation(handler);
    for (int m = 0; m < ActiveCount; ++m) handler.ModInstall(ModName(m));
  }
  ~Workspace() {
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }
};

Workspace& Game() {
  static Workspace workspace;
  return workspace;
}

void Settle() {
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

// From constructing the window to the first idle moment after it is shown.
void BM_WindowStartUp(benchmark::State& state) {
  const std::string game = Game().gameDir;
  for (auto _ : state) {
    auto window = std::make_unique<T_Zep>(game);
    window->show();
    Settle();
    state.PauseTiming();
    window.reset();
    Settle();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_WindowStartUp)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// The refill of both lists (and the groups box) that follows an activation.
void BM_RefreshAfterActivation(benchmark::State& state) {
  T_Zep window(Game().gameDir);
  window.show();
  Settle();
  const std::string extra = ModName(ActiveCount);
  for (auto _ : state) {
    state.PauseTiming();
    {
      const OperationScope operation(window.Handler());
      window.Handler().ModInstall(extra);
    }
    state.ResumeTiming();
    window.RefreshLists(false, true);
    Settle();
    state.PauseTiming();
    {
      const OperationScope operation(window.Handler());
      window.Handler().ModRemove(extra);
    }
    state.ResumeTiming();
  }
}
BENCHMARK(BM_RefreshAfterActivation)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
