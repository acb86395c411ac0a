// The process killed at every disk change of an operation, then started again: recovery
// leaves the game and mods folders as before the operation or as after it, and a
// deactivation of everything brings back every original game file, byte for byte, with
// its name and time. The same with a disk error at every change.
//
// A child process runs the operation with an OS layer that ends the process at its N-th
// changing call; a second child starts afresh and is killed in its recovery; the parent
// then starts afresh as the next run of the program would.
#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/journal.h"
#include "engine/log_ops.h"
#include "engine/mods_handler.h"
#include "engine/operation_scope.h"
#include "fixtures/faulty_os.h"
#include "fixtures/temp_folder.h"
#include "support/errors.h"
#include "support/os.h"
#include "support/prompts.h"

namespace fs = std::filesystem;

namespace {

using Strings = std::vector<std::string>;

constexpr int KilledStatus = 77;
constexpr int64_t Second = 1'000'000'000;
constexpr int64_t GameTime = 1'600'000'000 * Second;   // 2020: before any activation
constexpr int64_t LaterTime = 1'900'000'000 * Second;  // 2030: after any activation
constexpr int64_t NewFileTime = LaterTime + Second;
// What ChangeU makes in the game folder as the user would, in the form of a snapshot.
const std::vector<std::string> UserFiles = {
    "data/u/", "data/u/new.txt=new in game@" + std::to_string(NewFileTime)};

// Every question answered OK: the conflicts and missing group members of the scenarios.
class YesPrompts : public Prompts {
 public:
  void ErrorBox(const std::string&) override {}
  bool ConfirmStop(const std::string&, const std::string&) override { return true; }
  bool ConfirmWarning(const std::string&, const std::string&) override { return true; }
  bool InputBox(const std::string&, const std::string&, std::string&) override { return false; }
  uint32_t UpdateOptions(uint32_t flags, bool, int, int) override { return flags; }
};

void Write(const fs::path& file, const std::string& content, int64_t mtimeNs) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << content;
  SetPathTimeNs(file.string(), mtimeNs);
}

std::string Read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

int64_t MtimeNs(const fs::path& file) { return PathTimeNs(file.string()); }

// "path=content@time" of every file and "path/" of every folder below root, sorted,
// leaving out the names skip holds (relative paths). Install logs go without their time.
Strings Snapshot(const fs::path& root, const std::vector<std::string>& skip) {
  Strings out;
  if (!fs::exists(root)) return out;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    const std::string rel = fs::relative(it->path(), root).generic_string();
    if (std::find(skip.begin(), skip.end(), rel) != skip.end()) {
      if (it->is_directory()) it.disable_recursion_pending();
      continue;
    }
    if (it->is_directory()) {
      out.push_back(rel + "/");
    } else if (rel.rfind("!INSTLOGS/", 0) == 0) {
      out.push_back(rel + "=" + Read(it->path()));  // written now: its time tells nothing
    } else {
      out.push_back(rel + "=" + Read(it->path()) + "@" + std::to_string(MtimeNs(it->path())));
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

struct State {
  Strings game;     // the game folder outside the mods folder
  Strings mods;     // the mods folder but for the settings file and the lock
  Strings records;  // "name active deps" of each mod, as a fresh scan sees them
  bool operator==(const State&) const = default;
};

std::ostream& operator<<(std::ostream& os, const State& s) {
  for (const auto* part : {&s.game, &s.mods, &s.records}) {
    for (const std::string& line : *part) os << "  " << line << "\n";
    os << "  --\n";
  }
  return os;
}

struct Scenario {
  const char* name;
  // Lays out files and runs what comes before the operation.
  std::function<void(const fs::path& game, TModsHandler& handler)> setup;
  std::function<void(TModsHandler& handler)> operation;
  // Whether the operation is one step (its state is before or after it, never between).
  bool atomic = true;
};

void PrintTo(const Scenario& scenario, std::ostream* os) { *os << scenario.name; }

class CrashRecovery : public ::testing::TestWithParam<Scenario> {
 protected:
  // The handler's constructor silences the log sink: listen again after making one.
  void Listen() {
    LogProc = [this](const std::string& line) { log.push_back(line); };
  }
  void TearDown() override { LogProc = nullptr; }

  // A fresh copy of the scenario's folders, set up; returns the game folder.
  fs::path Lay(const std::string& name, Strings* original) {
    const fs::path game = fs::path(tmp.path()) / name / "game";
    const fs::path g = game;
    Write(g / "data/x.txt", "game x", GameTime);
    Write(g / "data/y.txt", "game y", GameTime + Second);
    Write(g / "data/old.cfg", "game old", GameTime + 2 * Second);
    Write(g / "data/textures/rock.dds", "game rock", GameTime + 3 * Second);
    Write(g / "top.txt", "game top", GameTime + 4 * Second);
    if (original != nullptr) *original = GameView(game);

    const fs::path m = game / "MODS";
    Write(m / "A/data/x.txt", "A x", GameTime + 10 * Second);
    Write(m / "A/data/old.cfg-remove", "", GameTime + 11 * Second);
    Write(m / "A/data/new/sub/n.txt", "A n", GameTime + 12 * Second);
    Write(m / "A/Data/Textures/Rock.DDS", "A rock", GameTime + 13 * Second);
    Write(m / "A/top.txt", "A top", GameTime + 14 * Second);
    Write(m / "B/data/y.txt", "B y", GameTime + 20 * Second);
    Write(m / "B/data/x.txt", "B x", GameTime + 21 * Second);
    Write(m / "B/data/b/bee.txt", "B bee", GameTime + 22 * Second);
    Write(m / "U/data/u/u1.txt", "U 1", GameTime + 30 * Second);
    Write(m / "U/data/u/u2.txt", "U 2", GameTime + 31 * Second);
    Write(m / "U/data/y.txt", "U y", GameTime + 32 * Second);
    Write(m / "R/r.txt", "R r", GameTime + 40 * Second);
    // B by hard links; U carries changed, new and deleted files back into the mod.
    Write(m / "JSGME.INI",
          "[ZEPH SETTINGS]\r\nB=64\r\nU=14\r\n\r\n[ZEPH GROUPS]\r\nG=\"A\",\"B\"\r\n\r\n",
          GameTime);

    TModsHandler handler;
    if (handler.Init((game / "").string(), "") < 0) ADD_FAILURE() << "no mods folder";
    GetParam().setup(game, handler);
    return game;
  }

  static Strings GameView(const fs::path& game) { return Snapshot(game, {"MODS", "JSGME.INI"}); }

  static State Look(const fs::path& game) {
    State s;
    s.game = GameView(game);
    s.mods = Snapshot(game / "MODS", {"JSGME.INI", "korvane.lock"});
    TModsHandler handler;
    handler.Init((game / "").string(), "");
    for (const ModsRec& mod : handler.AllMods) {
      s.records.push_back(mod.Name + (mod.Active() ? " active " : " inactive ") + mod.Deps);
    }
    std::sort(s.records.begin(), s.records.end());
    return s;
  }

  // With userFiles, files the user made in the game folder may stay there as well: a disk
  // error can keep them from being adopted into a mod.
  void ExpectRemoveAllRestores(const fs::path& game, const Strings& original,
                               const std::string& when, bool userFiles = false) {
    RemoveAll(game);
    Strings withUserFiles = original;
    withUserFiles.insert(withUserFiles.end(), UserFiles.begin(), UserFiles.end());
    std::sort(withUserFiles.begin(), withUserFiles.end());
    const Strings view = GameView(game);
    if (!userFiles || view != withUserFiles) {
      EXPECT_EQ(view, original) << when;
    }
    // An empty backup folder may stay where removing it failed; a backup may not.
    Strings backups = Snapshot(game / "MODS/!BACKUP", {});
    std::erase_if(backups, [](const std::string& entry) { return entry.back() == '/'; });
    EXPECT_EQ(backups, Strings{}) << when << ": a backup stranded";
  }

  // A power cut with the kill: the install logs a command wrote without a flush are lost,
  // left empty. The journal names them while they may not be durable.
  static void LoseUnflushedLogs(const fs::path& game) {
    Journal journal;
    if (!ReadJournal((game / "MODS" / "").string(), journal)) return;
    for (const JournalStamp& done : journal.done) {
      if (!done.log.empty()) {
        std::ofstream(game / "MODS" / "!INSTLOGS" / (done.mod + " install.log"), std::ios::trunc);
      }
    }
  }

  void RemoveAll(const fs::path& game) {
    TModsHandler handler;
    Listen();
    handler.Init((game / "").string(), "");
    OperationScope operation(handler);
    ASSERT_TRUE(operation.held());
    handler.ModRemoveAll();
  }

  TempFolder tmp;
  YesPrompts yes;
  ScopedPrompts promptsScope{yes};
  Strings log;
};

// --- parts run in a process of their own ----------------------------------------------
// The operation killed at its n-th change, or the next run's recovery killed part-way.
// POSIX forks. Windows starts this test program again on the same test, which the
// environment tells what to run, where and when to end (ChildPartAsked).
enum class ChildPart { Operation = 1, Recovery = 2 };
constexpr const char* ChildVariable = "KORVANE_CRASH_CHILD";

[[noreturn]] void RunChildPart(const Scenario& scenario, ChildPart part, const fs::path& game,
                               int n) {
  LogProc = nullptr;
  TModsHandler handler;
  handler.Init((game / "").string(), "");
  FaultyOs os;
  ScopedOs scope(os);
  os.ExitAtNthChange(part == ChildPart::Operation ? n : 1 + n % 4, KilledStatus);
  try {
    if (part == ChildPart::Operation) {
      scenario.operation(handler);
    } else {
      OperationScope operation(handler);
    }
  } catch (const std::exception& e) {
    std::ofstream(game / "child-error.txt") << e.what();
    std::_Exit(1);
  } catch (...) {
    std::_Exit(1);
  }
  std::_Exit(0);
}

// How a part run in a child process ended: its exit status, or -1 with the reason when it did
// not end by exiting.
struct ChildEnd {
  int status = -1;
  std::string why;
};

ChildEnd RunInChild(const Scenario& scenario, ChildPart part, const fs::path& game, int n) {
#ifdef _WIN32
  (void)scenario;
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::wstring program(32768, L'\0');
  program.resize(GetModuleFileNameW(nullptr, program.data(), static_cast<DWORD>(program.size())));
  const std::string filter = std::string(test->test_suite_name()) + "." + test->name();
  std::wstring line = L"\"" + program + L"\" --gtest_filter=" + fs::path(filter).wstring();
  const std::string what =
      std::to_string(static_cast<int>(part)) + "|" + std::to_string(n) + "|" + game.string();
  SetEnvironmentVariableW(fs::path(ChildVariable).wstring().c_str(),
                          fs::path(what).wstring().c_str());
  // The child runs this one test whatever shard of the tests this process runs.
  SetEnvironmentVariableW(L"GTEST_TOTAL_SHARDS", nullptr);
  SetEnvironmentVariableW(L"GTEST_SHARD_INDEX", nullptr);
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE nul = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           &inherit, OPEN_EXISTING, 0, nullptr);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = startup.hStdOutput = startup.hStdError = nul;
  PROCESS_INFORMATION child{};
  // Starting a process can fail for a moment when the machine is busy (Wine's server under the
  // load of many test shards); nothing has run yet then, so it is tried again.
  DWORD startError = 0;
  bool started = false;
  for (int attempt = 0; attempt < 5 && !started; ++attempt) {
    if (attempt > 0) Sleep(200 * attempt);
    std::wstring commandLine = line;  // CreateProcessW may write into it
    started = CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0,
                             nullptr, nullptr, &startup, &child) != 0;
    if (!started) startError = GetLastError();
  }
  SetEnvironmentVariableW(fs::path(ChildVariable).wstring().c_str(), nullptr);
  CloseHandle(nul);
  ChildEnd end;
  if (!started) {
    end.why = "the child could not be started (error " + std::to_string(startError) + ")";
    return end;
  }
  DWORD code = 0;
  if (WaitForSingleObject(child.hProcess, INFINITE) != WAIT_OBJECT_0 ||
      GetExitCodeProcess(child.hProcess, &code) == 0) {
    end.why = "the child could not be waited for (error " + std::to_string(GetLastError()) + ")";
  } else if (code == static_cast<DWORD>(-1)) {
    end.why = "the child ended with status 0xFFFFFFFF";
  } else {
    end.status = static_cast<int>(code);
  }
  CloseHandle(child.hProcess);
  CloseHandle(child.hThread);
  return end;
#else
  fflush(nullptr);
  ChildEnd end;
  const pid_t child = ::fork();
  if (child < 0) {
    end.why = std::string("fork failed: ") + std::strerror(errno);
    return end;
  }
  if (child == 0) RunChildPart(scenario, part, game, n);
  int status = 0;
  if (::waitpid(child, &status, 0) != child) {
    end.why = std::string("waitpid failed: ") + std::strerror(errno);
  } else if (!WIFEXITED(status)) {
    end.why = WIFSIGNALED(status)
                  ? "the child was ended by signal " + std::to_string(WTERMSIG(status))
                  : std::string("the child did not exit");
  } else {
    end.status = WEXITSTATUS(status);
  }
  return end;
#endif
}

// In a program started by RunInChild: runs the part asked for and ends the process.
void RunChildPartIfAsked(const Scenario& scenario, const TempFolder& unused) {
  const char* what = std::getenv(ChildVariable);
  if (what == nullptr || *what == '\0') return;
  std::error_code ec;
  fs::remove(fs::path(unused.path()).parent_path(), ec);  // the fixture's, empty
  const std::string text = what;
  const size_t first = text.find('|');
  const size_t second = text.find('|', first + 1);
  const auto part = static_cast<ChildPart>(std::stoi(text.substr(0, first)));
  const int n = std::stoi(text.substr(first + 1, second - first - 1));
  RunChildPart(scenario, part, fs::path(text.substr(second + 1)), n);
}

TEST_P(CrashRecovery, KilledAtEveryChangeThenStartedAgain) {
  const Scenario& scenario = GetParam();
  RunChildPartIfAsked(scenario, tmp);

  // What the operation leaves when it runs to its end, and what was there before it.
  Strings original;
  const fs::path before = Lay("before", &original);
  const State stateBefore = Look(before);
  RemoveAll(before);
  ASSERT_EQ(GameView(before), original);
  const Strings modsBefore = Snapshot(before / "MODS", {"JSGME.INI", "korvane.lock"});

  const fs::path after = Lay("after", nullptr);
  {
    TModsHandler handler;
    handler.Init((after / "").string(), "");
    scenario.operation(handler);
  }
  const State stateAfter = Look(after);
  ASSERT_NE(stateAfter, stateBefore) << "the operation changes nothing";
  RemoveAll(after);
  ASSERT_EQ(GameView(after), original);
  const Strings modsAfter = Snapshot(after / "MODS", {"JSGME.INI", "korvane.lock"});

  int kills = 0;
  for (int n = 1;; ++n) {
    const std::string when = std::string(scenario.name) + ", killed at change " + std::to_string(n);
    const fs::path game = Lay("run" + std::to_string(n), nullptr);
    const ChildEnd run = RunInChild(scenario, ChildPart::Operation, game, n);
    const int status = run.status;
    ASSERT_NE(status, -1) << when << ": " << run.why;
    if (status == 0) break;  // the operation ends before change n
    ASSERT_EQ(status, KilledStatus) << when;
    ++kills;
    LoseUnflushedLogs(game);

    // A run that is killed too, part-way through its recovery.
    const ChildEnd recovery = RunInChild(scenario, ChildPart::Recovery, game, n);
    const int again = recovery.status;
    std::string childError = recovery.why;
    if (again == 1) {
      std::ifstream in(game / "child-error.txt");
      std::getline(in, childError);
    }
    ASSERT_TRUE(again != -1 && again != 1) << when << ": recovery failed: " << childError;
    LoseUnflushedLogs(game);

    // The next run: recovery first.
    {
      log.clear();
      TModsHandler handler;
      Listen();
      ASSERT_GE(handler.Init((game / "").string(), ""), 0) << when;
      OperationScope operation(handler);
      ASSERT_TRUE(operation.held()) << when;
    }
    EXPECT_FALSE(fs::exists(game / "MODS" / "korvane.journal")) << when;
    const State recovered = Look(game);
    if (scenario.atomic) {
      EXPECT_TRUE(recovered == stateBefore || recovered == stateAfter) << when << "\nrecovered:\n"
                                                                       << recovered << "before:\n"
                                                                       << stateBefore << "after:\n"
                                                                       << stateAfter;
    }

    ExpectRemoveAllRestores(game, original, when);
    const Strings mods = Snapshot(game / "MODS", {"JSGME.INI", "korvane.lock"});
    EXPECT_TRUE(mods == modsBefore || mods == modsAfter) << when << ": a mod's files changed";
    if (HasFailure()) break;
  }
  EXPECT_GT(kills, 2) << "the operation made too few changes to test";
}

// The same operations with a disk error at each change instead of a kill: the error ends
// the operation, and the next run can still bring every original game file back.
TEST_P(CrashRecovery, FailingAtEveryChangeThenStartedAgain) {
  const Scenario& scenario = GetParam();
  Strings original;
  const fs::path counted = Lay("counted", &original);
  int changes = 0;
  {
    TModsHandler handler;
    handler.Init((counted / "").string(), "");
    FaultyOs counter;
    ScopedOs scope(counter);
    scenario.operation(handler);
    changes = counter.changingCalls();
  }
  ASSERT_GT(changes, 2);

  for (const int error : {ENOSPC, EACCES}) {
    for (int n = 1; n <= changes; ++n) {
      const std::string when = std::string(scenario.name) + ", error " + std::to_string(error) +
                               " at change " + std::to_string(n);
      const fs::path game = Lay("e" + std::to_string(error) + "-" + std::to_string(n), nullptr);
      {
        TModsHandler handler;
        Listen();
        handler.Init((game / "").string(), "");
        FaultyOs os;
        ScopedOs scope(os);
        os.FailNthCall(n, error);
        try {
          scenario.operation(handler);
        } catch (const EFileError&) {
          // the error ends the operation; the user reads it
        }
      }
      {
        TModsHandler handler;
        Listen();
        ASSERT_GE(handler.Init((game / "").string(), ""), 0) << when;
        OperationScope operation(handler);
        ASSERT_TRUE(operation.held()) << when;
      }
      EXPECT_FALSE(fs::exists(game / "MODS" / "korvane.journal")) << when;
      ExpectRemoveAllRestores(game, original, when, true);
      if (HasFailure()) {
        for (const std::string& line : log) std::cerr << "LOG " << line << "\n";
        return;
      }
    }
  }
}

void Activate(TModsHandler& h, const char* name) {
  if (h.ModInstall(name) != 0) ADD_FAILURE() << "cannot activate " << name;
}

// U active, its files changed in the game: one edited, one new, one deleted.
void ChangeU(const fs::path& game, TModsHandler& h) {
  Activate(h, "U");
  Write(game / "data/u/u1.txt", "edited u1", LaterTime);
  Write(game / "data/u/new.txt", "new in game", NewFileTime);
  fs::remove(game / "data/u/u2.txt");
}

// The mods activated one after another in one command, as korvane-cli activate A B C does.
std::function<void(TModsHandler&)> ActivateInOneCommand(std::vector<const char*> names) {
  return [names](TModsHandler& h) {
    OperationScope command(h);
    for (const char* name : names) h.ModInstall(name);
    command.Finish();
  };
}

INSTANTIATE_TEST_SUITE_P(
    Operations, CrashRecovery,
    ::testing::Values(
        Scenario{"activate", [](const fs::path&, TModsHandler& h) { Activate(h, "B"); },
                 [](TModsHandler& h) { h.ModInstall("A"); }},
        Scenario{"deactivate",
                 [](const fs::path&, TModsHandler& h) {
                   Activate(h, "A");
                   Activate(h, "B");
                 },
                 [](TModsHandler& h) { h.ModRemove("B"); }},
        Scenario{"deactivate with update flags", ChangeU,
                 [](TModsHandler& h) { h.ModRemove("U"); }},
        Scenario{"update", ChangeU, [](TModsHandler& h) { h.ModUpdate("U"); }},
        Scenario{"group load", ChangeU, [](TModsHandler& h) { h.GroupLoad("G", true); }, false},
        // One command: the stamps of the first mods wait for its end in the journal.
        Scenario{"activate several in one command", [](const fs::path&, TModsHandler&) {},
                 ActivateInOneCommand({"A", "B", "U"}), false},
        // The same without a conflict, so without a question: nothing is stored between
        // the mods, and each writes the journal over the one before it, in place.
        Scenario{"activate several without a question", [](const fs::path&, TModsHandler&) {},
                 ActivateInOneCommand({"A", "U", "R"}), false},
        Scenario{"group unload",
                 [](const fs::path& game, TModsHandler& h) {
                   ChangeU(game, h);
                   Activate(h, "A");
                   Activate(h, "B");
                 },
                 [](TModsHandler& h) { h.GroupUnLoad("G"); }, false},
        Scenario{"rename", [](const fs::path&, TModsHandler&) {},
                 [](TModsHandler& h) { h.ModRename("R", "R2"); }},
        Scenario{"delete", [](const fs::path&, TModsHandler&) {},
                 [](TModsHandler& h) { h.ModDelete("U"); }}),
    [](const ::testing::TestParamInfo<Scenario>& param) {
      std::string name = param.param.name;
      for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      }
      return name;
    });

}  // namespace
