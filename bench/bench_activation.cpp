// Activation, deactivation and the conflict check on a large mod, beside the system's own
// cp and rm on the same tree and the same disk.
//
// The mod: 20,000 files of 1 KiB in 2,000 folders. Ratios are reported as counters:
// korvane time / cp time (lower is better).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/conflict_index.h"
#include "engine/log_ops.h"
#include "engine/mods_handler.h"
#include "support/paths.h"

namespace fs = std::filesystem;

namespace {

constexpr int TopFolders = 50;
constexpr int SubFolders = 39;      // 50 + 50 * 39 = 2,000 folders
constexpr int FilesPerFolder = 10;  // 20,000 files
constexpr const char* ModName = "Big";

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from) {
  return std::chrono::duration<double>(Clock::now() - from).count();
}

void Run(const std::string& command) {
  if (std::system(command.c_str()) != 0) std::abort();
}

std::string Quote(const std::string& path) { return "'" + path + "'"; }

// Joins texts; plain concatenation of short literals trips a false warning of GCC 12 at -O3.
template <class... Parts>
std::string Cat(const Parts&... parts) {
  std::string out;
  (out.append(parts), ...);
  return out;
}

std::string Num(int n) { return std::to_string(n); }

// A game folder with a mods folder holding the big mod, built once per process.
struct Workspace {
  fs::path root;
  std::string gameDir;
  std::string modDir;

  Workspace() {
    const char* base = std::getenv("KORVANE_BENCH_DIR");
    root = fs::path(base ? base : fs::temp_directory_path().string()) /
           Cat("korvane-bench-", Num(static_cast<int>(::getpid())));
    fs::remove_all(root);
    gameDir = (root / "game").string() + "/";
    modDir = gameDir + "MODS/" + ModName + "/";
    const std::string content(1024, 'x');
    int folders = 0;
    int files = 0;
    const auto fill = [&](const fs::path& folder) {
      fs::create_directories(folder);
      ++folders;
      for (int f = 0; f < FilesPerFolder; ++f) {
        std::ofstream(folder / Cat("file", Num(f), ".dat"), std::ios::binary) << content;
        ++files;
      }
    };
    for (int t = 0; t < TopFolders; ++t) {
      const fs::path top = fs::path(modDir) / Cat("d", Num(t));
      fill(top);
      for (int s = 0; s < SubFolders; ++s) fill(top / Cat("s", Num(s)));
    }
    if (folders != 2000 || files != 20000) std::abort();
  }
  ~Workspace() { fs::remove_all(root); }
};

Workspace& Space() {
  static Workspace space;
  return space;
}

void Bind(TModsHandler& handler) {
  LogProc = nullptr;
  if (handler.Init(Space().gameDir, "") != 1) std::abort();
}

// Activation by copy or by hard link, beside cp -r or cp -al of the same tree.
void Activate(benchmark::State& state, bool links) {
  Workspace& space = Space();
  std::ofstream(space.gameDir + "MODS/JSGME.INI") << (links ? "[ZEPH SETTINGS]\r\nBig=64\r\n" : "");
  TModsHandler handler;
  Bind(handler);
  if (links && !handler.HardLinksAvail) state.SkipWithError("no hard links here");

  double korvane = 0;
  double cp = 0;
  double deactivate = 0;
  double rm = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    if (handler.ModInstall(ModName) != 0) std::abort();
    const double once = Seconds(start);
    korvane += once;
    state.SetIterationTime(once);

    start = Clock::now();
    if (handler.ModRemove(ModName) != 0) std::abort();
    deactivate += Seconds(start);

    const std::string target = (space.root / "cp-target").string();
    start = Clock::now();
    Run(std::string(links ? "cp -al " : "cp -r ") + Quote(space.modDir) + " " + Quote(target));
    cp += Seconds(start);
    start = Clock::now();
    Run("rm -r " + Quote(target));
    rm += Seconds(start);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["korvane_s"] = korvane / n;
  state.counters[links ? "cp_al_s" : "cp_r_s"] = cp / n;
  state.counters["ratio_to_cp"] = korvane / cp;
  state.counters["deactivate_s"] = deactivate / n;
  state.counters["rm_r_s"] = rm / n;
  state.counters["deactivate_ratio_to_rm"] = deactivate / rm;
  fs::remove(space.gameDir + "MODS/JSGME.INI");
}

void BM_ActivateByCopy(benchmark::State& state) { Activate(state, false); }
void BM_ActivateByHardLink(benchmark::State& state) { Activate(state, true); }

// The conflict check of the big mod against 50 active mods whose logs hold 200,000 lines,
// a quarter of them paths of the big mod.
void BM_ConflictCheck(benchmark::State& state) {
  TModsHandler handler;
  Bind(handler);
  TExtFileInfoArr files;
  for (int t = 0; t < TopFolders; ++t) {
    for (int s = -1; s < SubFolders; ++s) {
      const std::string folder = s < 0 ? Cat("d", Num(t)) : Cat("d", Num(t), "/s", Num(s));
      for (int f = 0; f < FilesPerFolder; ++f) {
        TExtFileInfo info;
        info.Name = Cat(folder, "/file", Num(f), ".dat");
        info.Size = 1024;
        files.push_back(info);
      }
    }
  }
  for (int m = 0; m < 50; ++m) {
    ModsRec rec;
    rec.Name = Cat("Active ", Num(m));
    rec.Status = 1700000000 + m;
    for (int line = 0; line < 4000; ++line) {
      if (line % 4 == 0 && m % 10 == 0) {
        rec.InstLog.push_back(UpperAscii(files[(line * 7 + m) % files.size()].Name));
      } else {
        rec.InstLog.push_back(
            Cat("Data\\Mod", Num(m), "\\Folder", Num(line / 100), "\\file", Num(line), ".dds"));
      }
    }
    handler.AllMods.push_back(std::move(rec));
  }

  int64_t conflicts = 0;
  for (auto _ : state) {
    handler.Conflicts.clear();
    handler.ConflictMods.clear();
    const ConflictIndex index(handler.AllMods);
    int32_t result = 0;
    for (const TExtFileInfo& file : files) {
      if (handler.CountConflicts(file.Name, &index) > 0) --result;
    }
    conflicts = -result;
    benchmark::DoNotOptimize(result);
  }
  state.counters["conflicting_files"] = static_cast<double>(conflicts);
  state.counters["log_lines"] = 200000;
}

// For comparison: the search of every log line per file, over 100 of the 20,000 files.
void BM_ConflictCheckWithoutIndex100Files(benchmark::State& state) {
  TModsHandler handler;
  for (int m = 0; m < 50; ++m) {
    ModsRec rec;
    rec.Name = Cat("Active ", Num(m));
    for (int line = 0; line < 4000; ++line) {
      rec.InstLog.push_back(Cat("Data\\Mod", Num(m), "\\file", Num(line)));
    }
    handler.AllMods.push_back(std::move(rec));
  }
  for (auto _ : state) {
    for (int f = 0; f < 100; ++f) {
      benchmark::DoNotOptimize(handler.CountConflicts(Cat("d1/s1/file", Num(f), ".dat")));
    }
  }
}

}  // namespace

BENCHMARK(BM_ActivateByCopy)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ActivateByHardLink)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConflictCheck)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConflictCheckWithoutIndex100Files)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
