// Adding a mod in a build without libarchive: an archive is refused with the reason and
// nothing is written; a folder is added as in every build.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/mod_import.h"
#include "engine/mod_fixture.h"
#include "support/archive_reader.h"

namespace {

using Strings = std::vector<std::string>;

class ImportWithoutArchives : public ModFixture {
 protected:
  void SetUp() override {
    AddGameFile("data/config.ini", "game config");
    ASSERT_EQ(InitHandler(), 0);
  }
};

TEST_F(ImportWithoutArchives, AnArchiveIsRefusedWithTheReason) {
  ASSERT_FALSE(ArchivesSupported());
  // A real zip file's first bytes: the refusal must not depend on the file being damaged.
  const std::string zip = tmp.Write("downloads/Pack.zip", std::string("PK\x05\x06", 4) +
                                                              std::string(18, '\0'));
  const Strings before = tmp.Tree("game");
  EXPECT_EQ(ImportMod(handler, zip).status, ImportStatus::BadSource);
  ASSERT_FALSE(prompts.asked.empty());
  EXPECT_NE(prompts.asked.back().find("archives are not supported in this build"),
            std::string::npos)
      << prompts.asked.back();
  EXPECT_NE(prompts.asked.back().find(zip), std::string::npos) << prompts.asked.back();
  EXPECT_EQ(tmp.Tree("game"), before);
}

TEST_F(ImportWithoutArchives, AFolderIsStillAdded) {
  tmp.Write("downloads/Pack/data/a.txt", "a", 1'500'000'000'000'000'000);
  const ImportResult result = ImportMod(handler, tmp / "downloads/Pack");
  ASSERT_EQ(result.status, ImportStatus::Added)
      << (prompts.asked.empty() ? std::string() : prompts.asked.back());
  EXPECT_EQ(result.name, "Pack");
  EXPECT_EQ(ModText("Pack", "data/a.txt"), "a");
  EXPECT_EQ(tmp.ModTimeNs("game/MODS/Pack/data/a.txt"), 1'500'000'000'000'000'000);
}

}  // namespace
