/*
 * Holds the mods folder's lock for one command and brings the handler up to date around it. The
 * constructor polls for the lock file, rescans when the folder's fingerprint differs from the one
 * the handler saw, clears leftovers, recovers and turns on deferred stamps. Finish stores the
 * deferred stamps. The destructor finishes when that is still needed, records the new fingerprint
 * and unlocks.
 */
#include "engine/operation_scope.h"

#include <cerrno>
#include <chrono>
#include <thread>

#include "engine/command_journal.h"
#include "engine/journal.h"
#include "engine/journaled_ops.h"
#include "engine/log_ops.h"
#include "engine/mod_import.h"
#include "support/os.h"

std::string LockPath(const std::string& sourceRoot) { return sourceRoot + "korvane.lock"; }

// Builds a fingerprint of four paths, "id:size:mtime;" for each one and "-;" for one that cannot
// be stat'ed. Comparing two such strings tells whether any of the paths changed.
std::string ModsFolderState(const TModsHandler& handler) {
  std::string state;
  for (const std::string& path : {handler.SettingsFile, handler.ModsLogPath, handler.SourceRoot,
                                  JournalPath(handler.SourceRoot)}) {
    FileStat st;
    if (!Os().Stat(path, st).ok()) {
      state += "-;";
      continue;
    }
    // A replaced file is a new file: its identity changes even when size and time agree.
    state += std::to_string(st.fileId) + ":" + std::to_string(st.size) + ":" +
             std::to_string(st.mtimeNs) + ";";
  }
  return state;
}

OperationScope::OperationScope(TModsHandler& handler, int waitMs) : handler_(handler) {
  const std::string path = LockPath(handler.SourceRoot);
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  OsError error;
  for (;;) {
    error = Os().TryLockFile(path, handle_);
    // Only a busy lock (EWOULDBLOCK or EAGAIN) is retried, every 50 ms until waitMs has passed;
    // any other error ends the wait at once.
    if (error.ok() || (error.code != EWOULDBLOCK && error.code != EAGAIN)) break;
    if (std::chrono::steady_clock::now() >= until) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (!error.ok()) {
    handle_ = -1;
    error_ = error.code == EWOULDBLOCK || error.code == EAGAIN
                 ? "Another Korvane is changing the mods in \"" + handler.SourceRoot +
                       "\". Try again when it has finished."
                 : "Cannot lock \"" + path + "\": " + error.Message() + ".";
    return;
  }
  try {
    // SeenState is the fingerprint a scope's destructor stored, so the rescan is skipped when
    // nothing touched the folder since then.
    if (ModsFolderState(handler) != handler.SeenState) handler.ScanSource();
    RemoveStaleStateTemps(handler);
    RemoveStaleImports(handler);
    handler.Recover();
    handler.DeferStamps = true;
  } catch (...) {
    Os().UnlockFile(handle_);
    handle_ = -1;
    throw;
  }
}

void OperationScope::Finish() {
  if (handle_ < 0) return;
  handler_.DeferStamps = false;
  StoreWaitingStamps(handler_);
}

OperationScope::~OperationScope() {
  if (handle_ < 0) return;
  try {
    Finish();
  } catch (const std::exception& e) {
    SendLog(std::string(e.what()) + " The next run stores the activations the journal lists.");
  }
  // Taken after Finish, so the fingerprint includes this command's own writes and the next scope
  // does not rescan for them.
  handler_.SeenState = ModsFolderState(handler_);
  Os().UnlockFile(handle_);
}
