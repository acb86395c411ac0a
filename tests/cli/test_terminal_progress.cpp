// The progress line of a terminal: redrawn in place when the percentage moves, ended when
// the work is done or another begins, and nothing at all when it is not shown.
#include <gtest/gtest.h>

#include <sstream>

#include "cli/terminal_progress.h"

namespace {

TEST(TerminalProgress, RedrawsOnlyWhenThePercentageMoves) {
  std::ostringstream err;
  {
    TerminalProgress progress(err, true);
    for (int done = 0; done <= 400; ++done) progress.Report("Activating Sky", done, 400);
    progress.Report("Activating Sea", 0, 2);
    progress.Report("Activating Sea", 1, 2);
  }
  std::string expected;
  for (int percent = 0; percent <= 100; ++percent) {
    expected += "\rActivating Sky: " + std::to_string(percent) + "%";
  }
  expected += "\n\rActivating Sea: 0%\rActivating Sea: 50%\n";
  EXPECT_EQ(err.str(), expected);
}

TEST(TerminalProgress, ShowsNothingWhenOff) {
  std::ostringstream err;
  {
    TerminalProgress progress(err, false);
    progress.Report("Activating Sky", 1, 2);
  }
  EXPECT_EQ(err.str(), "");
}

}  // namespace
