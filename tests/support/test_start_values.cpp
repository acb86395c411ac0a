/*
 * Starts and stops the support globals over an Os that forwards everything except two fixed
 * folders. StartSupport creates LogBook with its log closed and level 5. It sets StartDir with a
 * trailing delimiter and TempDir without one. FinishSupport frees the log and empties both
 * strings.
 */
#include <gtest/gtest.h>

#include "fixtures/forwarding_os.h"
#include "fixtures/temp_folder.h"
#include "support/log_book.h"
#include "support/start_values.h"

namespace {

class FixedFolders : public ForwardingOs {
 public:
  std::string CurrentDir() override { return Native("/games/Sky"); }
  std::string TempFolder() override { return Native("/var/tmp/"); }
};

TEST(StartValues, FixedAtStartAndReleasedAtEnd) {
  FixedFolders folders;
  ScopedOs scoped(folders);
  StartSupport();
  ASSERT_NE(LogBook, nullptr);
  EXPECT_FALSE(LogBook->LogOpen);
  EXPECT_EQ(LogBook->LogLevel(), 5);
  EXPECT_EQ(StartDir, Native("/games/Sky/"));
  EXPECT_EQ(TempDir, Native("/var/tmp"));
  FinishSupport();
  EXPECT_EQ(LogBook, nullptr);
  EXPECT_EQ(StartDir, "");
  EXPECT_EQ(TempDir, "");
}

}  // namespace
