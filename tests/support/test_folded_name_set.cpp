// The set that tells whether a name was seen before, in any letter case.
#include "support/folded_name_set.h"

#include <gtest/gtest.h>

#include <string>

TEST(FoldedNameSet, NamesThatFoldAlikeAreOneName) {
  struct Case {
    const char* first;
    const char* second;
    bool same;
  };
  const Case cases[] = {
      {"Data/Textures/rock.dds", "data/TEXTURES/Rock.DDS", true},
      {"Data/Café.esp", "DATA/CAFÉ.ESP", true},  // a Latin-1 letter folds too
      {"Data/rock.dds", "Data/rock.dd", false},
      {"Data/rock.dds", "Data/rock.dds ", false},
      {"a/b", "a\\b", false},
  };
  for (const Case& c : cases) {
    FoldedNameSet set;
    EXPECT_TRUE(set.Insert(c.first)) << c.first;
    EXPECT_EQ(set.Insert(c.second), !c.same) << c.first << " | " << c.second;
    EXPECT_TRUE(set.Contains(c.second)) << c.second;
  }
}

TEST(FoldedNameSet, KeepsEveryNameAsItGrows) {
  FoldedNameSet set;
  EXPECT_FALSE(set.Contains("anything"));  // an empty set answers without a table
  for (int i = 0; i < 20000; ++i) ASSERT_TRUE(set.Insert("Folder" + std::to_string(i) + "/File"));
  EXPECT_EQ(set.Size(), 20000u);
  for (int i = 0; i < 20000; i += 7) {
    EXPECT_FALSE(set.Insert("FOLDER" + std::to_string(i) + "/file")) << i;
  }
  EXPECT_TRUE(set.Contains("folder19999/FILE"));
  EXPECT_FALSE(set.Contains("folder20000/file"));
  EXPECT_EQ(set.Size(), 20000u);
}
