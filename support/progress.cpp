/*
 * Holds the one installed Progress handler in a file-level pointer; reports and cancel checks do
 * nothing while none is installed.
 */
#include "support/progress.h"

namespace {
Progress* current = nullptr;
}  // namespace

Progress* SetProgress(Progress* handler) {
  Progress* previous = current;
  current = handler;
  return previous;
}

void ReportProgress(const std::string& what, int64_t done, int64_t total) {
  if (current != nullptr) current->Report(what, done, total);
}

void CheckCancel() {
  if (current != nullptr && current->CancelRequested()) throw ECancelled();
}
