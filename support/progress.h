// Long work reports how far it has come through one replaceable handler, and asks it
// whether the user wants it to stop. The window shows a bar with Cancel, the command line
// a line on a terminal; with no handler nothing is shown and nothing is cancelled.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

class Progress {
 public:
  virtual ~Progress() = default;
  // done of total units (files or bytes) of the work named by what ("Activating X").
  virtual void Report(const std::string& what, int64_t done, int64_t total) = 0;
  // True once the user asked the work to stop.
  virtual bool CancelRequested() = 0;
};

// Installs handler (not owned; nullptr for none) and returns the previous one.
Progress* SetProgress(Progress* handler);

class ScopedProgress {
 public:
  explicit ScopedProgress(Progress& handler) : previous_(SetProgress(&handler)) {}
  ~ScopedProgress() { SetProgress(previous_); }
  ScopedProgress(const ScopedProgress&) = delete;
  ScopedProgress& operator=(const ScopedProgress&) = delete;

 private:
  Progress* previous_;
};

void ReportProgress(const std::string& what, int64_t done, int64_t total);

// Thrown where work stops at the user's request; the operation then ends the way an error
// would end it (an activation is undone), without an error message.
class ECancelled : public std::runtime_error {
 public:
  ECancelled() : std::runtime_error("Cancelled.") {}
};
// Throws ECancelled when the user asked to stop.
void CheckCancel();
