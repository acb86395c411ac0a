/*
 * Draws progress on one standard-error line, rewritten with \r only when the task or the whole
 * percentage changes. A new task, or reaching the total, ends the line, and the destructor ends
 * one left open.
 */
#include "cli/terminal_progress.h"

TerminalProgress::~TerminalProgress() {
  if (open_) err_ << '\n' << std::flush;
}

void TerminalProgress::Report(const std::string& what, int64_t done, int64_t total) {
  if (!enabled_) return;
  const int percent = total > 0 ? static_cast<int>(done * 100 / total) : 100;
  if (what == what_ && percent == shown_) return;
  if (what != what_ && open_) err_ << '\n';
  what_ = what;
  shown_ = percent;
  err_ << '\r' << what << ": " << percent << '%' << std::flush;
  open_ = true;
  if (done >= total) {
    err_ << '\n' << std::flush;
    open_ = false;
    what_.clear();
    shown_ = -1;
  }
}
