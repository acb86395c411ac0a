// Long work shown on one line of a terminal, rewritten in place as it goes:
// "Activating Sky: 40%". Not shown when standard error is not a terminal or with --quiet.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "support/progress.h"

class TerminalProgress : public Progress {
 public:
  TerminalProgress(std::ostream& err, bool enabled) : err_(err), enabled_(enabled) {}
  ~TerminalProgress() override;  // ends a line left open
  TerminalProgress(const TerminalProgress&) = delete;
  TerminalProgress& operator=(const TerminalProgress&) = delete;

  void Report(const std::string& what, int64_t done, int64_t total) override;
  bool CancelRequested() override { return false; }  // Ctrl+C ends the program instead

 private:
  std::ostream& err_;
  bool enabled_;
  std::string what_;
  int shown_ = -1;  // the percentage on the line
  bool open_ = false;
};
