// The name cache behind case-insensitive lookups: what it keeps within its bounds, and
// (on POSIX, against real files) what a hold of the layer's names trusts and what it
// still sees.
#include "support/name_cache.h"

#include <gtest/gtest.h>

#include <string>

#include "fixtures/temp_folder.h"
#include "support/os.h"
#include "support/paths.h"

namespace {

NameCache::Folder FolderOf(std::initializer_list<const char*> names) {
  NameCache::Folder folder;
  for (const char* name : names) folder.names.emplace(name);
  return folder;
}

}  // namespace

TEST(NameCache, FindsANameInAnyCaseAndFollowsChanges) {
  NameCache cache;
  NameCache::Folder& data = cache.Put("/game/Data", FolderOf({"Textures", "rock.DDS"}));
  ASSERT_NE(data.Find("textures"), nullptr);
  EXPECT_EQ(*data.Find("TEXTURES"), "Textures");
  EXPECT_EQ(*data.Find("Rock.dds"), "rock.DDS");
  EXPECT_EQ(data.Find("tree.nif"), nullptr);

  cache.AddName(data, "Tree.nif");
  EXPECT_EQ(*data.Find("tree.NIF"), "Tree.nif");
  EXPECT_TRUE(cache.RemoveName("/game/Data", data, "rock.DDS"));
  EXPECT_EQ(data.Find("rock.dds"), nullptr);
  EXPECT_EQ(cache.NameCount(), 2u);

  // A removal by another spelling than the stored one leaves the stored name.
  EXPECT_TRUE(cache.RemoveName("/game/Data", data, "TEXTURES"));
  EXPECT_NE(data.Find("textures"), nullptr);
}

TEST(NameCache, TwinsThatFoldAlikeMakeTheFolderUnfollowable) {
  NameCache cache;
  NameCache::Folder& folder = cache.Put("/f", FolderOf({"a.txt"}));
  cache.AddName(folder, "A.TXT");  // a twin: which one a later removal takes is unknown
  EXPECT_TRUE(folder.ambiguous);
  EXPECT_FALSE(cache.RemoveName("/f", folder, "a.txt"));
  EXPECT_EQ(cache.Get("/f"), nullptr);  // dropped: the folder is read again when needed
  EXPECT_EQ(cache.NameCount(), 0u);
}

TEST(NameCache, BeyondItsBoundsTheLeastRecentlyUsedFoldersGo) {
  struct Case {
    const char* what;
    size_t maxNames;
    size_t maxFolders;
  } cases[] = {
      {"names", 4, 100},
      {"folders", 100, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NameCache cache(c.maxNames, c.maxFolders);
    cache.Put("/a", FolderOf({"1", "2"}));
    cache.Put("/b", FolderOf({"1", "2"}));
    ASSERT_NE(cache.Get("/a"), nullptr);  // /a is now used more recently than /b
    cache.Put("/c", FolderOf({"1", "2"}));
    EXPECT_NE(cache.Get("/a"), nullptr);
    EXPECT_EQ(cache.Get("/b"), nullptr);
    EXPECT_NE(cache.Get("/c"), nullptr);
    EXPECT_EQ(cache.FolderCount(), 2u);
    EXPECT_EQ(cache.NameCount(), 4u);
  }
  // One folder larger than the whole bound is still kept: it is the one being worked in.
  NameCache small(2, 10);
  small.Put("/big", FolderOf({"1", "2", "3"}));
  EXPECT_NE(small.Get("/big"), nullptr);
}

TEST(NameCache, ReplacingAFolderCountsItsNamesOnce) {
  NameCache cache;
  cache.Put("/a", FolderOf({"1", "2", "3"}));
  cache.Put("/a", FolderOf({"1"}));
  EXPECT_EQ(cache.NameCount(), 1u);
  cache.Drop("/a");
  EXPECT_EQ(cache.NameCount(), 0u);
  EXPECT_EQ(cache.FolderCount(), 0u);
}

TEST(NameCache, RemembersFolderSpellings) {
  NameCache cache;
  cache.RememberSpelling("/game/data", "/game/Data");
  ASSERT_NE(cache.Spelling("/game/data"), nullptr);
  EXPECT_EQ(*cache.Spelling("/game/data"), "/game/Data");
  cache.ForgetSpelling("/game/data");
  EXPECT_EQ(cache.Spelling("/game/data"), nullptr);
}

#ifndef _WIN32
// While names are held, the layer's own changes are followed from memory; once the hold
// ends, what other programs did meanwhile is seen again.
TEST(HeldNames, FollowTheLayersOwnChangesAndSeeOthersAfterwards) {
  TempFolder tmp;
  tmp.MakeDir("game/Data");
  const std::string data = tmp / "game/Data";
  {
    HeldNames hold;
    ASSERT_TRUE(Os().CreateDir(data + "/Sub").ok());
    ASSERT_TRUE(Os().CreateNewFile(data + "/Sub/Rock.dds", "r").ok());
    EXPECT_EQ(Os().Resolve(data + "/sub/rock.DDS"), data + "/Sub/Rock.dds");
    // A link made under another spelling lands on the existing name, and is refused.
    EXPECT_EQ(Os().HardLink(data + "/Sub/Rock.dds", data + "/SUB/ROCK.DDS").code, EEXIST);
    ASSERT_TRUE(Os().Rename(data + "/sub/ROCK.dds", data + "/sub/Stone.dds", false).ok());
    EXPECT_EQ(Os().Resolve(data + "/SUB/stone.dds"), data + "/Sub/Stone.dds");
    EXPECT_FALSE(tmp.Exists("game/Data/Sub/Rock.dds"));
    ASSERT_TRUE(Os().DeleteFile(data + "/sub/STONE.DDS").ok());
    FileStat st;
    EXPECT_EQ(Os().Stat(data + "/Sub/stone.dds", st).code, ENOENT);
    uint32_t kind = 0;
    EXPECT_TRUE(Os().Probe(data + "/sub", kind).ok());
    EXPECT_TRUE(kind & FileAttr::Directory);
  }
  // Another program's file, in a folder the layer changed while held.
  tmp.Write("game/Data/Sub/Tree.NIF", "t");
  EXPECT_EQ(Os().Resolve(data + "/Sub/tree.nif"), data + "/Sub/Tree.NIF");
  bool any = false;
  ASSERT_TRUE(Os().HasEntries(data + "/sub", any).ok());
  EXPECT_TRUE(any);
  ASSERT_TRUE(Os().DeleteFile(data + "/Sub/tree.nif").ok());
  ASSERT_TRUE(Os().HasEntries(data + "/Sub", any).ok());
  EXPECT_FALSE(any);
}
#endif
