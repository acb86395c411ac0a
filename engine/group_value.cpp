#include "engine/group_value.h"

#include <cstddef>

#include "engine/quoting.h"

namespace {

struct MemberSpan {
  std::string name;
  size_t begin = 0;  // byte range of the member's text in the value, quotes included
  size_t end = 0;
};

// Blanks and control characters; a NUL ends the value, as it always ended a C string.
bool IsSkippable(char c) {
  const auto code = static_cast<unsigned char>(c);
  return code >= 1 && code <= 32;
}

std::vector<MemberSpan> ScanMembers(const std::string& text) {
  const std::string value = text.substr(0, text.find('\0'));
  const size_t n = value.size();
  std::vector<MemberSpan> members;
  size_t p = 0;
  while (p < n && IsSkippable(value[p])) ++p;
  while (p < n) {
    MemberSpan member;
    member.begin = p;
    if (value[p] == '"') {
      ++p;
      while (p < n) {
        if (value[p] == '"') {
          if (p + 1 < n && value[p + 1] == '"') {
            member.name += '"';
            p += 2;
            continue;
          }
          ++p;  // the closing quote
          break;
        }
        member.name += value[p++];
      }
    } else {
      while (p<n&& static_cast<unsigned char>(value[p])> 32 && value[p] != ',') {
        member.name += value[p++];
      }
    }
    member.end = p;
    members.push_back(std::move(member));
    while (p < n && IsSkippable(value[p])) ++p;
    if (p < n && value[p] == ',') {
      if (p + 1 == n) members.push_back(MemberSpan{std::string(), n, n});
      ++p;
      while (p < n && IsSkippable(value[p])) ++p;
    }
  }
  return members;
}

}  // namespace

std::vector<std::string> ParseGroupValue(const std::string& value) {
  std::vector<std::string> names;
  for (auto& member : ScanMembers(value)) names.push_back(std::move(member.name));
  return names;
}

std::string FormatGroupValue(const std::vector<std::string>& members) {
  std::string value;
  for (size_t i = 0; i < members.size(); ++i) {
    if (i > 0) value += ',';
    value += QuoteName(members[i]);
  }
  return value;
}

bool ReplaceGroupMember(std::string& value, const std::string& oldName,
                        const std::string& newName) {
  size_t previousEnd = std::string::npos;
  for (const MemberSpan& member : ScanMembers(value)) {
    const bool joined = member.begin == previousEnd;
    previousEnd = member.end;
    if (member.name != oldName || member.begin == member.end) continue;
    // A name written right after a closing quote ("A"B) would double that quote once
    // quoted itself and merge with the member before it; a comma keeps them apart.
    const std::string quoted = (joined ? "," : "") + QuoteName(newName);
    value.replace(member.begin, member.end - member.begin, quoted);
    return true;
  }
  return false;
}
