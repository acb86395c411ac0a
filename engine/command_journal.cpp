#include "engine/command_journal.h"

#include "engine/install_log.h"
#include "engine/settings_names.h"
#include "engine/stamps.h"
#include "support/ini_file.h"
#include "support/time_utils.h"

namespace {

constexpr size_t MostWaitingStamps = 64;
// The journal is written again for every mod: the lines of the logs that wait add to
// each write. Beyond this they are flushed, and a longer log is flushed at once.
constexpr size_t MostWaitingLogBytes = 32 << 10;

size_t LogBytes(const TStringList& lines) {
  size_t bytes = 0;
  for (const std::string& line : lines) bytes += line.size() + 2;
  return bytes;
}

size_t WaitingLogBytes(const TModsHandler& handler) {
  size_t bytes = 0;
  for (const JournalStamp& done : handler.PendingStamps) bytes += LogBytes(done.log);
  return bytes;
}

}  // namespace

void BeginOperation(TModsHandler& handler, Journal& journal) {
  if (journal.op != JournalOp::Activate) StoreWaitingStamps(handler);
  journal.done = handler.PendingStamps;
  // While stamps wait, the journal on disk is the one kept for them: it is replaced.
  if (journal.done.empty()) {
    BeginJournal(handler.SourceRoot, journal);
  } else {
    WriteJournal(handler.SourceRoot, journal);
  }
}

void EndOperation(TModsHandler& handler) {
  if (handler.PendingStamps.empty()) RemoveJournal(handler.SourceRoot);
}

void StoreStampsIfMany(TModsHandler& handler) {
  if (handler.PendingStamps.size() >= MostWaitingStamps) {
    StoreWaitingStamps(handler);
  } else if (WaitingLogBytes(handler) >= MostWaitingLogBytes) {
    FlushWaitingLogs(handler);
  }
}

void SaveLogAndStamp(TModsHandler& handler, ModsRec& mod) {
  if (!handler.DeferStamps) {
    SaveInstallLog(mod.LogFile, mod.InstLog);
    StampMod(handler, mod);
    return;
  }
  JournalStamp done;
  done.mod = mod.Name;
  const size_t bytes = LogBytes(mod.InstLog);
  // An empty log is written at once: no lines in the journal would tell it waits.
  if (!mod.InstLog.empty() && bytes < MostWaitingLogBytes) {
    SaveInstallLogUnflushed(mod.LogFile, mod.InstLog);
    done.log = mod.InstLog;
  } else {
    SaveInstallLog(mod.LogFile, mod.InstLog);
  }
  mod.Status = handler.UniqueNowUTC(NowUTC());
  done.stamp = mod.Status;
  handler.PendingStamps.push_back(std::move(done));
}

void FlushWaitingLogs(TModsHandler& handler) {
  std::vector<std::string> files;
  for (const JournalStamp& done : handler.PendingStamps) {
    if (!done.log.empty()) files.push_back(InstallLogFile(handler, done.mod));
  }
  if (!files.empty()) FlushInstallLogs(handler.ModsLogPath, files);
  for (JournalStamp& done : handler.PendingStamps) std::vector<std::string>().swap(done.log);
}

void StoreWaitingStamps(TModsHandler& handler) {
  if (handler.PendingStamps.empty()) return;
  FlushWaitingLogs(handler);
  TIniFile ini(handler.SettingsFile);
  for (const JournalStamp& done : handler.PendingStamps) {
    ini.WriteInteger(Settings::ModsSection, done.mod, static_cast<int32_t>(done.stamp));
  }
  ini.Release();
  handler.PendingStamps.clear();
  // Stamps wait only between operations, where the journal is there for them alone.
  RemoveJournal(handler.SourceRoot);
}
