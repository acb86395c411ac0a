// Reading and writing the member list of a group.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/group_value.h"

namespace {

using Names = std::vector<std::string>;

struct ParseCase {
  const char* label;
  std::string value;
  Names members;
};

// The cases fix the parse rules. Blanks and control characters before a member are dropped. An
// unquoted name ends at a blank or a comma, so "My Mod" gives two members. Inside quotes, a
// doubled quote stands for one quote, and an unclosed quote runs to the end, commas included. Text
// right after a closing quote starts a new member. A comma with nothing after it adds an empty
// member, but a comma followed only by a blank does not, and "," alone gives two empty members.
TEST(GroupValue, ParsesStoredAndHandEditedValues) {
  const ParseCase cases[] = {
      {"empty", "", {}},
      {"blanks only", " \t ", {}},
      {"as written",
       R"("Sky Pack","Fix 1.2","HD Textures")",
       {"Sky Pack", "Fix 1.2", "HD Textures"}},
      {"mixed quoting", R"(A,"B C",D)", {"A", "B C", "D"}},
      {"unquoted names end at a blank", "A B", {"A", "B"}},
      {"unquoted name with blanks", "My Mod", {"My", "Mod"}},
      {"doubled quotes", R"("Say ""Hi""","x")", {R"(Say "Hi")", "x"}},
      {"missing closing quote", R"("A","B C)", {"A", "B C"}},
      {"missing closing quote keeps commas", R"("A,B)", {"A,B"}},
      {"trailing comma", R"("A",)", {"A", ""}},
      {"trailing comma then blank", R"("A", )", {"A"}},
      {"empty members kept", R"("A",,"B")", {"A", "", "B"}},
      {"empty quoted member", R"("","B")", {"", "B"}},
      {"leading control chars and blanks", "\x01\t  \"A\"", {"A"}},
      {"blanks around commas", "\"A\" ,\t \"B\"", {"A", "B"}},
      {"text right after a closing quote", R"("A"B,C)", {"A", "B", "C"}},
      {"comma only", ",", {"", ""}},
      {"non-ASCII names", "\"Caf\xC3\xA9 Mod\",\xC3\xBC", {"Caf\xC3\xA9 Mod", "\xC3\xBC"}},
  };
  for (const ParseCase& c : cases) {
    EXPECT_EQ(ParseGroupValue(c.value), c.members) << c.label;
  }
}

// Every name is quoted and its inner quotes are doubled, with members joined by bare commas. An
// empty name becomes "" and an empty list becomes "". Parsing the result gives back the same list,
// so the empty member and the comma inside "x,y" survive the round trip.
TEST(GroupValue, FormatQuotesEveryNameAndReadsBack) {
  const Names members = {"Sky Pack", R"(A "B")", "", "x,y"};
  const std::string value = FormatGroupValue(members);
  EXPECT_EQ(value, R"("Sky Pack","A ""B""","","x,y")");
  EXPECT_EQ(ParseGroupValue(value), members);
  EXPECT_EQ(FormatGroupValue({}), "");
}

struct ReplaceCase {
  const char* label;
  std::string value;
  std::string expected;
  bool replaced;
};

// Only a whole member that matches exactly, letter case included, is replaced. The rest of the
// text, blanks around commas included, is left byte for byte. The name inside "X""Sky Pack""Y" is
// part of a longer member, so only the later real member is rewritten. When false is returned, the
// value is left unchanged.
TEST(GroupValue, ReplaceRewritesOnlyTheFirstMemberOfThatName) {
  const ReplaceCase cases[] = {
      {"first member", R"("Sky Pack","Fix 1.2")", R"("Sky Pack 2","Fix 1.2")", true},
      {"only the first of two", R"("Fix","Sky Pack","Sky Pack")",
       R"("Fix","Sky Pack 2","Sky Pack")", true},
      {"longer name is another mod", R"("Sky Packs","Big Sky Pack")",
       R"("Sky Packs","Big Sky Pack")", false},
      {"blanks around members kept", "\"A\" , \"Sky Pack\"", "\"A\" , \"Sky Pack 2\"", true},
      {"name inside a quoted name is not a member", R"("X""Sky Pack""Y","Sky Pack")",
       R"("X""Sky Pack""Y","Sky Pack 2")", true},
      {"letter case differs", R"("sky pack")", R"("sky pack")", false},
      {"absent", R"("A","B")", R"("A","B")", false},
  };
  for (const ReplaceCase& c : cases) {
    std::string value = c.value;
    EXPECT_EQ(ReplaceGroupMember(value, "Sky Pack", "Sky Pack 2"), c.replaced) << c.label;
    EXPECT_EQ(value, c.expected) << c.label;
  }
}

// The replacement is written quoted even where the old member was bare, so "New Name" stays one
// member instead of splitting at its blank.
TEST(GroupValue, ReplaceQuotesAnUnquotedMember) {
  std::string value = "Old,\"B\"";
  EXPECT_TRUE(ReplaceGroupMember(value, "Old", "New Name"));
  EXPECT_EQ(value, "\"New Name\",\"B\"");
}

}  // namespace
