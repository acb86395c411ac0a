#include <gtest/gtest.h>

#include "fixtures/forwarding_os.h"
#include "support/log_book.h"
#include "support/start_values.h"

namespace {

class FixedFolders : public ForwardingOs {
 public:
  std::string CurrentDir() override { return "/games/Sky"; }
  std::string TempFolder() override { return "/var/tmp/"; }
};

TEST(StartValues, FixedAtStartAndReleasedAtEnd) {
  FixedFolders folders;
  ScopedOs scoped(folders);
  StartSupport();
  ASSERT_NE(LogBook, nullptr);
  EXPECT_FALSE(LogBook->LogOpen);
  EXPECT_EQ(LogBook->LogLevel(), 5);
  EXPECT_EQ(StartDir, "/games/Sky/");
  EXPECT_EQ(TempDir, "/var/tmp");
  FinishSupport();
  EXPECT_EQ(LogBook, nullptr);
  EXPECT_EQ(StartDir, "");
  EXPECT_EQ(TempDir, "");
}

}  // namespace
