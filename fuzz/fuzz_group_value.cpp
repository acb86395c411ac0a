// Fuzzes the group-value reader and its writers (ParseGroupValue, FormatGroupValue,
// ReplaceGroupMember). The input: a value, an old name and a new name.
//
// Properties:
//  - Members never hold a NUL (a NUL ends the value).
//  - Formatting members and reading them back gives the same members, for any names
//    without NUL (mod names cannot hold one).
//  - ReplaceGroupMember changes exactly one member, the first that reads as oldName, to
//    newName and leaves every other member as it was; when it reports no change the
//    value is unchanged and no member (but perhaps an empty, unquoted one) is oldName.
//  - Every byte before the replaced member stays where it was.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/group_value.h"
#include "fuzz/fuzz_support.h"

namespace {

std::string WithoutNul(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), '\0'), text.end());
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const std::string value = in.ConsumeRandomLengthString(size);
  const std::string oldName = in.ConsumeRandomLengthString(size);
  const std::string newName = WithoutNul(in.ConsumeRemainingBytesAsString());

  const std::vector<std::string> members = ParseGroupValue(value);
  for (const std::string& member : members) FUZZ_CHECK(member.find('\0') == std::string::npos);
  FUZZ_CHECK(ParseGroupValue(FormatGroupValue(members)) == members);

  std::vector<std::string> names = members;
  names.push_back(WithoutNul(oldName));
  names.push_back(newName);
  FUZZ_CHECK(ParseGroupValue(FormatGroupValue(names)) == names);
  FUZZ_CHECK(ParseGroupValue(FormatGroupValue({})).empty());

  std::string changed = value;
  const bool replaced = ReplaceGroupMember(changed, oldName, newName);
  const auto first = std::find(members.begin(), members.end(), oldName);
  if (!replaced) {
    FUZZ_CHECK(changed == value);
    FUZZ_CHECK(first == members.end() || oldName.empty());
    return 0;
  }
  FUZZ_CHECK(first != members.end());
  const std::vector<std::string> after = ParseGroupValue(changed);
  FUZZ_CHECK(after.size() == members.size());
  size_t differing = 0;
  size_t at = members.size();
  for (size_t i = 0; i < members.size(); ++i) {
    if (after[i] == members[i]) continue;
    ++differing;
    at = i;
  }
  if (oldName == newName) {
    FUZZ_CHECK(differing == 0);
  } else {
    FUZZ_CHECK(differing == 1);
    FUZZ_CHECK(members[at] == oldName && after[at] == newName);
    // An empty name may be skipped where it was written without quotes.
    if (!oldName.empty()) FUZZ_CHECK(at == static_cast<size_t>(first - members.begin()));
  }
  // The common prefix ends no earlier than where the replaced member began, so it at least
  // covers the members before it.
  size_t prefix = 0;
  while (prefix < value.size() && prefix < changed.size() && value[prefix] == changed[prefix]) {
    ++prefix;
  }
  if (oldName != newName) {
    FUZZ_CHECK(ParseGroupValue(value.substr(0, prefix)).size() >= at);
  }
  return 0;
}
