#include "engine/command_journal.h"

#include "engine/settings_names.h"
#include "engine/stamps.h"
#include "support/ini_file.h"
#include "support/time_utils.h"

namespace {

constexpr size_t MostWaitingStamps = 64;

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
  if (handler.PendingStamps.size() >= MostWaitingStamps) StoreWaitingStamps(handler);
}

void StampActivatedMod(TModsHandler& handler, ModsRec& mod) {
  if (!handler.DeferStamps) {
    StampMod(handler, mod);
    return;
  }
  mod.Status = handler.UniqueNowUTC(NowUTC());
  handler.PendingStamps.push_back({mod.Name, mod.Status});
}

void StoreWaitingStamps(TModsHandler& handler) {
  if (handler.PendingStamps.empty()) return;
  TIniFile ini(handler.SettingsFile);
  for (const JournalStamp& done : handler.PendingStamps) {
    ini.WriteInteger(Settings::ModsSection, done.mod, static_cast<int32_t>(done.stamp));
  }
  ini.Release();
  handler.PendingStamps.clear();
  // Stamps wait only between operations, where the journal is there for them alone.
  RemoveJournal(handler.SourceRoot);
}
