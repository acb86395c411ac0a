// What every front end does around a command that may change the game or mods folder:
// take the mods folder's lock (one operation at a time, whichever program runs it), work
// on fresh state, and finish or undo what an interrupted run left before anything else.
#pragma once

#include <cstdint>
#include <string>

#include "engine/mods_handler.h"

class OperationScope {
 public:
  static constexpr int DefaultWaitMs = 5000;

  // Waits up to waitMs for the lock. With it: rescans when another process changed the
  // mods folder since the handler last looked, then runs recovery. Without it: held() is
  // false and error() says who to wait for. A failed recovery throws EFileError, with the
  // lock released.
  explicit OperationScope(TModsHandler& handler, int waitMs = DefaultWaitMs);
  // Ends the command: stores what its operations left for its end (the stamps of the mods
  // it activated). Throws EFileError when that fails; the journal then keeps them for the
  // next run, which stores them before anything else.
  void Finish();
  // Finishes, when Finish was not called, logging a failure instead of throwing; then
  // notes the state the command left and releases the lock.
  ~OperationScope();
  OperationScope(const OperationScope&) = delete;
  OperationScope& operator=(const OperationScope&) = delete;

  bool held() const { return handle_ >= 0; }
  const std::string& error() const { return error_; }

 private:
  TModsHandler& handler_;
  intptr_t handle_ = -1;
  std::string error_;
};

// The lock file of a mods folder (sourceRoot ends with a delimiter).
std::string LockPath(const std::string& sourceRoot);
